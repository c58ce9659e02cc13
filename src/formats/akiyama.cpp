/*
 * Writes and reads the .acc job through the shared unit-section writer and reader, with this
 * format's layout and template. After a successful write it can tell the screen-control program of
 * the new file by dropping a "Transfer" notification in its command folder. akiyamaName picks the
 * file stem for both the path and the notification, so both always name the same file.
 */
#include "formats/akiyama.h"

#include "formats/key_texts.h"
#include "formats/output_files.h"
#include "formats/template_files.h"
#include "jobs/sibling_notifications.h"

namespace kestavo::formats {

// Units are "Unit<n>" sections with a "Keys" entry formatted by epgKeyText; colour codes and
// numbered spot colours are switched on.
const UnitSectionLayout kAkiyamaLayout{.unitSection = "Unit",
                                       .keysEntry = "Keys",
                                       .keyText = &epgKeyText,
                                       .colourCode = true,
                                       .numberedSpotColours = true};

namespace {

// With ACC_STATIC_NAME on, every job goes to the same fixed stem; otherwise the job name is used.
std::string akiyamaName(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const config::Configuration& configuration = context.configuration;
  return configuration.ACC_STATIC_NAME ? configuration.ACC_STATIC_NAME_STRING : sendJob.name;
}

}  // namespace

std::string akiyamaPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return outputPath(context.outputFolder, "\\", akiyamaName(context, sendJob), ".acc");
}

bool writeAkiyama(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  // A failed write returns false before any notification is sent.
  if (!writeUnitSectionFile(context, kAkiyamaLayout,
                            templatePath(context.appPath, kAkiyamaTemplate), {},
                            akiyamaPath(context, sendJob), sendJob)) {
    return false;
  }
  const config::Configuration& configuration = context.configuration;
  const std::string& commands = configuration.PATH_PELLAM_COMMANDSDIR;
  // Without screen control, or without its command folder, there is nobody to tell.
  if ((configuration.PELLAM_CONTROL || configuration.PELLAM_CONTROL_V1) && !commands.empty()) {
    jobs::notifyScreenControl(commands, akiyamaName(context, sendJob), "Transfer", context.clock);
  }
  return true;
}

// Reading uses the same layout as writing; no template is needed.
bool readAkiyama(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob) {
  return readUnitSectionFile(context, kAkiyamaLayout, pressFile, readbackJob);
}

}  // namespace kestavo::formats
