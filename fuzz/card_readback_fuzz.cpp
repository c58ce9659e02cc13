// What a console card sends during a readback, as the card link takes it: the bytes go
// through the frame scanner in blocks, and the package texts it accepts into the
// readback job. The leading bytes pick the settings that shape both (unit numbering,
// coater handling, the back card of two), the press size, the preview's units and the
// block size. Any crash, leak or undefined behaviour is a finding, and so is a scanner
// that keeps more bytes than one frame can need.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/configuration.h"
#include "fuzz_files.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "links/card_frame.h"
#include "links/card_frame_scanner.h"
#include "links/card_readback.h"

using namespace kestavo;

namespace {

// A preview of `units` units, process colours, spot colours and a dummy among them.
jobs::InkKeyJob previewOfUnits(int units, int front) {
  static const char* const kColours[] = {"Black", "Cyan",       "Magenta",     "Yellow",
                                         "DummyColor", "PANTONE 877", " ", "key"};
  jobs::InkKeyJob job;
  for (int unit = 0; unit < units; ++unit) {
    job.appendUnit(unit < front ? "front" : "back", kColours[unit % 8], "", 0.0, "", "", 0.0,
                   false);
  }
  return job;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputBytes input(data, size);
  const std::uint8_t flags = input.take();
  config::Configuration configuration;
  configuration.FLIP_UNITS_FRONT_BACK = flags & 1;
  configuration.WEB_PRESS_SINGLE_CONSOLE = flags & 2;
  configuration.MITSUBISHI_WEB = flags & 4;
  std::uint32_t firstBack = 0;
  for (int i = 0; i < 4; ++i) firstBack = firstBack << 8 | input.take();
  std::memcpy(&configuration.UNIT_WEB_PRESS_SINGLE_CONSOLE, &firstBack, sizeof firstBack);
  const int mappedUnits = input.take() % 13;
  for (int unit = 0; unit < mappedUnits; ++unit) {
    configuration.unitMapping.push_back(static_cast<std::int8_t>(input.take()));
  }

  jobs::JobState jobState;
  jobState.pressUnits = input.take() % 33;
  jobState.frontUnitCount = input.take() % 17;
  const jobs::InkKeyJob preview = previewOfUnits(input.take() % 25, jobState.frontUnitCount);
  const std::size_t blockSize = input.take();

  links::CardFrameScanner scanner;
  scanner.decoding.coaterHandling = flags & 8;
  scanner.decoding.unitOffset = flags & 0x10;
  scanner.decoding.unitNumberOffset = static_cast<std::int8_t>(input.take());
  jobs::InkKeyJob readbackJob;
  links::CardReadback readback(
      {configuration, jobState, preview, scanner, (flags & 0x20) != 0, nullptr}, readbackJob);

  std::string_view rest = input.rest();
  while (!rest.empty() && !readback.stopped()) {
    const std::size_t taken = blockSize == 0 ? rest.size() : std::min(blockSize, rest.size());
    const links::CardScan scan = scanner.scan(rest.substr(0, taken));
    rest.remove_prefix(taken);
    // An incomplete frame is the most the scanner waits for.
    if (scanner.keptBytes() > links::kFrameOverhead + links::CardFrameScanner::kMaxAcceptedData) {
      __builtin_trap();
    }
    if (!scan.accepted()) continue;
    for (const std::string& piece : scan.packages) readback.take(piece);
  }
  if (readback.anyUnit()) {
    readback.fillJob();
    if (readbackJob.unitCount() != static_cast<std::size_t>(jobState.pressUnits)) __builtin_trap();
    for (std::size_t unit = 0; unit < readbackJob.unitCount(); ++unit) (void)readbackJob.unit(unit);
  }
  return 0;
}
