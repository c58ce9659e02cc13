// What the serial interface board answers to a readback, as the board link takes it: the
// replies fill one record per unit, the records become the readback job, and the next
// job sent takes its further values from them. The leading bytes pick the units and keys
// asked for, the machine number and the preview; the rest is the board's replies, each a
// length byte and that many bytes. Any crash, leak or undefined behaviour is a finding,
// and so is a record, a readback or a job block of the wrong size.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_files.h"
#include "jobs/inkkey_job.h"
#include "links/serial_board_data.h"
#include "links/serial_board_link.h"

using namespace kestavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputBytes input(data, size);
  const int units = input.take() % 33;
  const int keys = 1 + input.take() % links::kBoardMaxKeys;
  std::uint32_t machine = 0;
  for (int i = 0; i < 4; ++i) machine = machine << 8 | input.take();
  int machineNo;
  std::memcpy(&machineNo, &machine, sizeof machine);
  const int previewUnits = input.take() % 9;
  jobs::InkKeyJob preview;
  for (int unit = 0; unit < previewUnits; ++unit) {
    preview.appendUnit(unit % 2 ? "back" : "front", unit % 3 ? "Cyan" : "DummyColor", "", 0.0,
                       "", "", 0.0, false);
  }

  // The board's replies, in the order the link reads them.
  std::string_view rest = input.rest();
  auto nextReply = [&rest]() -> std::string_view {
    if (rest.empty()) return {};
    const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(rest[0]),
                                                     rest.size() - 1);
    const std::string_view reply = rest.substr(1, length);
    rest.remove_prefix(1 + length);
    return reply;
  };

  const std::size_t record = static_cast<std::size_t>(keys) + 2;
  std::string records;
  int completeUnits = 0;
  for (int unit = 0; unit < units; ++unit) {
    links::BoardUnitRecord unitRecord(record);
    bool ended = false;
    for (int cycle = 0; cycle < links::SerialBoardLink::kReadbackCycles && !unitRecord.complete();
         ++cycle) {
      const links::BoardUnitRecord::Take taken = unitRecord.take(nextReply());
      if (unitRecord.bytes().size() > record) __builtin_trap();
      if (taken == links::BoardUnitRecord::Take::kNoData ||
          taken == links::BoardUnitRecord::Take::kTooLong) {
        ended = true;
        break;
      }
    }
    if (ended || !unitRecord.complete()) break;
    records += unitRecord.bytes();
    ++completeUnits;
  }

  jobs::InkKeyJob readbackJob;
  if (links::appendBoardReadback(records, units, keys, preview, readbackJob) != completeUnits) {
    __builtin_trap();
  }
  for (std::size_t unit = 0; unit < readbackJob.unitCount(); ++unit) (void)readbackJob.unit(unit);

  // The readback job sent back, with the readback's further values.
  const links::BoardJobData job = links::boardJobData(readbackJob, units, keys, machineNo, records);
  if (job.header.size() != 4 ||
      job.blocks.size() != static_cast<std::size_t>(job.blockCount) * (record + 3)) {
    __builtin_trap();
  }
  return 0;
}
