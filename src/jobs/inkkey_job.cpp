/*
 * Builds and reads the parallel per-unit lists of an InkKeyJob. appendUnit grows every list except
 * keyStatus, so keyStatus can stay shorter than the rest. unit() gathers one index from all lists
 * and turns a position past a list's end into an empty optional instead of an out-of-range read.
 * The free functions rewrite key text in place, copy sent entries into a readback, and name the
 * sides that units use.
 */
#include "jobs/inkkey_job.h"

#include <algorithm>
#include <utility>

namespace kestavo::jobs {

namespace {

// Unlike valueAt, this tells an absent entry apart from an empty value.
template <typename T>
std::optional<T> optionalAt(const std::vector<T>& list, std::size_t index) {
  if (index < list.size()) return list[index];
  return std::nullopt;
}

template <typename T>
void copyEntry(const std::vector<T>& from, std::vector<T>& to, std::size_t index) {
  // The index is checked against both lists, so neither grows and a short list keeps what it has.
  if (index < from.size() && index < to.size()) to[index] = from[index];
}

}  // namespace

void InkKeyJob::clear() {
  name.clear();
  previewFront.clear();
  previewBack.clear();
  side.clear();
  keys.clear();
  keyStatus.clear();
  measuredDensity.clear();
  density.clear();
  targetDensity.clear();
  separation.clear();
  inkSweep.clear();
  displayColor.clear();
  displayColorText.clear();
  update.clear();
}

void InkKeyJob::appendUnit(std::string unitSide, std::string unitSeparation,
                           std::string unitKeys, double unitInkSweep, std::string unitDensity,
                           std::string unitMeasuredDensity, double unitTargetDensity,
                           bool unitUpdate) {
  side.push_back(std::move(unitSide));
  separation.push_back(std::move(unitSeparation));
  keys.push_back(std::move(unitKeys));
  inkSweep.push_back(unitInkSweep);
  density.push_back(std::move(unitDensity));
  measuredDensity.push_back(std::move(unitMeasuredDensity));
  targetDensity.push_back(unitTargetDensity);
  update.push_back(unitUpdate);
  // The display colour is not known when a unit is added, so it starts as 0 with the matching
  // default text.
  displayColor.push_back(0);
  displayColorText.push_back(kNoDisplayColorText);
}

UnitInk InkKeyJob::unit(std::size_t index) const {
  UnitInk ink;
  ink.side = optionalAt(side, index);
  ink.keys = optionalAt(keys, index);
  ink.keyStatus = optionalAt(keyStatus, index);
  ink.measuredDensity = optionalAt(measuredDensity, index);
  ink.density = optionalAt(density, index);
  ink.targetDensity = optionalAt(targetDensity, index);
  ink.separation = optionalAt(separation, index);
  ink.inkSweep = optionalAt(inkSweep, index);
  ink.displayColor = optionalAt(displayColor, index);
  ink.displayColorText = optionalAt(displayColorText, index);
  // vector<bool> yields a proxy, so the element is converted to bool before it is stored.
  if (index < update.size()) ink.update = static_cast<bool>(update[index]);
  return ink;
}

void putKeysInCommaForm(InkKeyJob& job) {
  // Every blank becomes a comma, so two blanks in a row leave an empty field between commas.
  for (std::string& keys : job.keys) std::replace(keys.begin(), keys.end(), ' ', ',');
}

void copySendToReadback(const InkKeyJob& send, InkKeyJob& readback) {
  // A sent job with 6 rows and a readback with 4 touch only indexes 0 to 3.
  const std::size_t count = std::min(send.keys.size(), readback.keys.size());
  for (std::size_t i = 0; i < count; ++i) {
    copyEntry(send.keys, readback.keys, i);
    copyEntry(send.side, readback.side, i);
    copyEntry(send.inkSweep, readback.inkSweep, i);
    copyEntry(send.displayColorText, readback.displayColorText, i);
    copyEntry(send.displayColor, readback.displayColor, i);
  }
}

std::string sidesText(const std::vector<std::string>& unitSides) {
  // The match is exact and case-sensitive, so "Front" counts as neither side.
  const bool front = std::find(unitSides.begin(), unitSides.end(), "front") != unitSides.end();
  const bool back = std::find(unitSides.begin(), unitSides.end(), "back") != unitSides.end();
  if (front && back) return "front and back";
  if (front) return "front";
  if (back) return "back";
  return "";
}

}  // namespace kestavo::jobs
