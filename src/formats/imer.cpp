/*
 * Writes a unit-section file with a "Keys" entry per "Unit" section. Each key is written as a
 * percent with one decimal, to a time-stamped ".ddf" path in the output folder.
 */
#include "formats/imer.h"

#include "formats/output_files.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

// A fraction of 0.25 gives "25.0,".
std::string imerKeyText(double fraction) { return platform::cformat("%.1f,", fraction * 100.0); }

}  // namespace

const UnitSectionLayout kImerLayout{
    .unitSection = "Unit", .keysEntry = "Keys", .keyText = &imerKeyText};

std::string imerPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  // The stamp comes from the context clock's local time, for example "20240131_154500".
  const std::string stamp = platform::formatTime("%Y%m%d_%H%M%S", context.clock.localTime());
  return outputPath(context.outputFolder, "\\", sendJob.name + "_" + stamp, ".ddf");
}

bool writeImer(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeUnitSectionFile(context, kImerLayout, {}, {}, imerPath(context, sendJob), sendJob);
}

}  // namespace kestavo::formats
