// The bytes of a job for the serial interface board, and the console values that the
// board answers with. K is the number of keys per unit, U the number of units.
//
// Job data: a header of four ASCII digits (the machine number), then one block per unit
// of the job, u = 0 .. U - 1:
//   K + 3, u, K key values in whole percent, ductor, further value, check byte
// where the check byte is the sum of u, the keys, the ductor and the further value,
// modulo 256. The further value is the board's own byte: the last byte of the unit's
// record in the previous readback, or 30 when there is none.
//
// Readback data: per unit K + 2 bytes: K key values in whole percent, ductor, further
// value.
#ifndef KESTAVO_LINKS_SERIAL_BOARD_DATA_H_
#define KESTAVO_LINKS_SERIAL_BOARD_DATA_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/inkkey_job.h"

namespace kestavo::links {

inline constexpr std::uint8_t kBoardEnquiry = 0x05;  // also the board's acknowledge
inline constexpr std::uint8_t kBoardUnitStart = 0x01;
inline constexpr std::uint8_t kBoardEndOfTransmission = 0x04;
inline constexpr std::uint8_t kBoardReadbackRequest = 0x02;
inline constexpr std::uint8_t kBoardNoData = 0xFF;
inline constexpr std::uint8_t kBoardDefaultFurtherValue = 30;

// The key count a block can describe: K + 3 must fit its length byte.
inline constexpr int kBoardMaxKeys = 252;
// Unit numbers travel as one byte.
inline constexpr int kBoardMaxUnits = 256;

// "0007" for 7; a number of five or more digits gives its first four digits. The sign of
// a negative number is dropped.
std::string boardHeader(int machineNo);

// The further value of unit `unit` from the previous readback's bytes.
std::uint8_t boardFurtherValue(std::string_view previousReadback, int unit, int keys);

// One unit block (K + 5 bytes) for unit `unit` of `job`. A "dummycolor" unit, a unit
// without keys and keys missing from the job's list send 0.
std::string boardUnitBlock(const jobs::InkKeyJob& job, int unit, int keys,
                           std::string_view previousReadback);

struct BoardJobData {
  std::string header;  // 4 bytes
  std::string blocks;  // `blockCount` blocks of K + 5 bytes
  int blockCount = 0;
};

// Header and the blocks of the units that the job has, up to `units`.
BoardJobData boardJobData(const jobs::InkKeyJob& job, int units, int keys, int machineNo,
                          std::string_view previousReadback);

// One unit's record of a readback as the board's replies complete it: the replies'
// bytes in order, never more than the record holds.
class BoardUnitRecord {
 public:
  enum class Take {
    kMore,      // the record is not complete yet
    kComplete,  // the record is complete
    kNoData,    // the board has no (more) units: kBoardNoData as the first byte
    kTooLong,   // the reply would overrun the record; nothing of it was taken
  };

  explicit BoardUnitRecord(std::size_t recordSize) : recordSize_(recordSize) {}
  // Takes one reply; an empty one changes nothing.
  Take take(std::string_view reply);
  const std::string& bytes() const { return bytes_; }
  bool complete() const { return bytes_.size() == recordSize_; }

 private:
  std::size_t recordSize_;
  std::string bytes_;
};

// Appends to `readbackJob` one unit per complete record of `data`, at most `units`:
// keys as whole percents joined by ",", the ductor as inkSweep; colour and side from
// `previewJob` at the same index (empty and "front" beyond its units). The records of
// `missingUnits` (units whose answer did not arrive whole) are passed over: their bytes
// were not read from the board. Answers the number of units appended.
int appendBoardReadback(std::string_view data, int units, int keys,
                        const jobs::InkKeyJob& previewJob, jobs::InkKeyJob& readbackJob,
                        const std::vector<int>& missingUnits = {});

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_SERIAL_BOARD_DATA_H_
