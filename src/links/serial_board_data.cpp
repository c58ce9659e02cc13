/*
 * Builds the bytes a job sends to the serial board and turns the board's readback bytes back into
 * job units. boardJobData puts the four-digit header in front of one boardUnitBlock per unit. Each
 * block takes its key bytes from keyBytes, its ductor from the job's inkSweep through lowByte, and
 * its further value from the previous readback through boardFurtherValue, so a stored readback
 * carries the board's own byte into the next job. BoardUnitRecord gathers one unit's reply bytes
 * up to its record size. appendBoardReadback cuts a readback into records of K + 2 bytes and
 * appends each whole one as a unit of readbackJob.
 */
#include "links/serial_board_data.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text.h"

namespace kestavo::links {

namespace {

// The low byte of the value's integer part; a value too large for an integer gives 0.
std::uint8_t lowByte(double value) {
  // The range check keeps the cast to long long defined, and NaN fails both comparisons, so it
  // gives 0 too. The cast then truncates toward zero and keeps the low 8 bits: 35.9 gives 35, 300
  // gives 44, -1 gives 255.
  if (!(value > -1e15 && value < 1e15)) return 0;
  return static_cast<std::uint8_t>(static_cast<long long>(value));
}

// Whole percent of each blank-separated fraction, as "%.0f" prints it and atoi reads
// it back; `count` values, 0 for those the text does not have.
std::string keyBytes(std::string_view fractions, int count) {
  // The string starts as `count` zero bytes, so when the loop breaks early the keys the text runs
  // out of stay 0.
  std::string bytes(static_cast<std::size_t>(count), '\0');
  std::size_t at = 0;
  for (int key = 0; key < count; ++key) {
    while (at < fractions.size() && (fractions[at] == ' ' || fractions[at] == '\t')) ++at;
    if (at >= fractions.size()) break;
    std::size_t end = at;
    while (end < fractions.size() && fractions[end] != ' ' && fractions[end] != '\t') ++end;
    const double value = platform::atofC(fractions.substr(at, end - at));
    // Printing with "%.0f" and reading the text back rounds to the nearest whole percent: 0.016
    // gives 1.6, then "2", then 2; 0.004 gives 0.4, then "0". A percent above 255 keeps only its
    // low byte.
    const double percent = platform::atoiC(platform::cformat("%.0f", value * 100.0));
    bytes[static_cast<std::size_t>(key)] = static_cast<char>(lowByte(percent));
    at = end;
  }
  return bytes;
}

}  // namespace

std::string boardHeader(int machineNo) {
  // The value is widened before llabs, so even the most negative int has a magnitude that fits.
  // 56789 prints as "56789" and is cut to "5678"; -7 gives "0007".
  const long long number = std::llabs(static_cast<long long>(machineNo));
  return platform::cformat("%04lld", number).substr(0, 4);
}

std::uint8_t boardFurtherValue(std::string_view previousReadback, int unit, int keys) {
  // Unit u's record of K + 2 bytes ends at (K + 2)(u + 1) - 1: with 2 keys, unit 1 ends at offset
  // 7. An offset past the end of a shorter readback, or of an empty one, gives
  // kBoardDefaultFurtherValue.
  const long long offset = static_cast<long long>(keys + 2) * (unit + 1) - 1;
  if (offset < 0 || offset >= static_cast<long long>(previousReadback.size())) {
    return kBoardDefaultFurtherValue;
  }
  return static_cast<std::uint8_t>(previousReadback[static_cast<std::size_t>(offset)]);
}

std::string boardUnitBlock(const jobs::InkKeyJob& job, int unit, int keys,
                           std::string_view previousReadback) {
  const auto index = static_cast<std::size_t>(unit);
  const std::string colour = jobs::valueAt(job.separation, index);
  const std::string keyText = jobs::valueAt(job.keys, index);
  // The colour is compared without regard to case. A dummy unit sends K zero bytes whatever its
  // key text holds.
  const std::string keyValues = platform::equalsIgnoreCase(colour, "dummycolor")
                                    ? std::string(static_cast<std::size_t>(keys), '\0')
                                    : keyBytes(keyText, keys);
  const std::uint8_t ductor = lowByte(jobs::valueAt(job.inkSweep, index));
  const std::uint8_t further = boardFurtherValue(previousReadback, unit, keys);

  // The sum is kept in an unsigned and only its low byte is sent, which makes the check byte the
  // sum modulo 256: 1 + 20 + 250 = 271 is sent as 15.
  unsigned check = static_cast<std::uint8_t>(unit) + ductor + further;
  for (char key : keyValues) check += static_cast<std::uint8_t>(key);

  std::string block;
  block.reserve(static_cast<std::size_t>(keys) + 5);
  // The length byte K + 3 counts the unit byte, the K keys, the ductor and the further value. The
  // whole block is K + 5 bytes, because the length byte and the check byte are added.
  block += static_cast<char>(static_cast<std::uint8_t>(keys + 3));
  block += static_cast<char>(static_cast<std::uint8_t>(unit));
  block += keyValues;
  block += static_cast<char>(ductor);
  block += static_cast<char>(further);
  block += static_cast<char>(static_cast<std::uint8_t>(check));
  return block;
}

BoardJobData boardJobData(const jobs::InkKeyJob& job, int units, int keys, int machineNo,
                          std::string_view previousReadback) {
  BoardJobData data;
  data.header = boardHeader(machineNo);
  const int jobUnits = static_cast<int>(job.unitCount());
  // Stops at whichever is smaller, the press's units or the job's. blockCount counts the blocks
  // actually appended, and the sender cuts `blocks` by that count.
  for (int unit = 0; unit < units && unit < jobUnits; ++unit) {
    data.blocks += boardUnitBlock(job, unit, keys, previousReadback);
    ++data.blockCount;
  }
  return data;
}

BoardUnitRecord::Take BoardUnitRecord::take(std::string_view reply) {
  // An empty reply only reports where the record stands.
  if (reply.empty()) return complete() ? Take::kComplete : Take::kMore;
  // The no-data byte ends the readback only as the first byte of a record not yet started; later
  // in a record it is an ordinary value.
  if (bytes_.empty() && static_cast<std::uint8_t>(reply.front()) == kBoardNoData) {
    return Take::kNoData;
  }
  // A reply is taken whole or not at all: kTooLong leaves the bytes gathered so far untouched.
  if (bytes_.size() + reply.size() > recordSize_) return Take::kTooLong;
  bytes_.append(reply);
  return complete() ? Take::kComplete : Take::kMore;
}

int appendBoardReadback(std::string_view data, int units, int keys,
                        const jobs::InkKeyJob& previewJob, jobs::InkKeyJob& readbackJob,
                        const std::vector<int>& missingUnits) {
  if (keys < 0) return 0;
  const std::size_t record = static_cast<std::size_t>(keys) + 2;
  int appended = 0;
  // Only whole records are read: with 5-byte records, 9 bytes hold unit 0, and unit 1 would need
  // 10.
  for (int unit = 0; unit < units && (static_cast<std::size_t>(unit) + 1) * record <= data.size();
       ++unit) {
    // A skipped record still takes its place in `data`, so the units after it keep their indexes.
    if (std::find(missingUnits.begin(), missingUnits.end(), unit) != missingUnits.end()) continue;
    const std::string_view bytes = data.substr(static_cast<std::size_t>(unit) * record, record);
    std::string keyText;
    for (int key = 0; key < keys; ++key) {
      if (key > 0) keyText += ',';
      keyText += std::to_string(static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(key)]));
    }
    const auto index = static_cast<std::size_t>(unit);
    const bool previewHasUnit = index < previewJob.unitCount();
    std::string side = previewHasUnit ? jobs::valueAt(previewJob.side, index) : "front";
    std::string colour = previewHasUnit ? previewJob.separation[index] : std::string();
    // The ductor is the byte right after the keys; the record's last byte, the further value, does
    // not go into the unit.
    const double ductor = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(keys)]);
    readbackJob.appendUnit(std::move(side), std::move(colour), std::move(keyText), ductor, "",
                           "", 0.0, false);
    ++appended;
  }
  return appended;
}

}  // namespace kestavo::links
