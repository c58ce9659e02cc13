// The ink-key job record: the job's name and status and, per printing unit, colour,
// key row, ductor sweep and measuring data. The per-unit data are parallel lists so
// that the console readers can fill only the lists they know; whoever reads a list
// treats an index beyond its end as no value (empty text, 0, false).
#ifndef KESTAVO_JOBS_INKKEY_JOB_H_
#define KESTAVO_JOBS_INKKEY_JOB_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestavo::jobs {

// Colour text of a unit whose display colour is not known yet.
inline constexpr const char* kNoDisplayColorText = "0 0 0";

// One unit's entry: the values at one index of the lists. A list that is too short
// for the index leaves its member empty.
struct UnitInk {
  std::optional<std::string> side;
  std::optional<std::string> keys;
  std::optional<std::string> keyStatus;
  std::optional<std::string> measuredDensity;
  std::optional<std::string> density;
  std::optional<double> targetDensity;
  std::optional<std::string> separation;
  std::optional<double> inkSweep;
  std::optional<std::uint32_t> displayColor;
  std::optional<std::string> displayColorText;
  std::optional<bool> update;
};

// The value at `index`, or the type's empty value when the list is shorter.
template <typename T>
T valueAt(const std::vector<T>& list, std::size_t index) {
  return index < list.size() ? list[index] : T{};
}

struct InkKeyJob {
  // sendJob: base name of the press file; readbackJob: DescriptiveName of the ink-key file.
  std::string name;
  std::string previewFront;
  std::string previewBack;
  std::string status;
  std::vector<std::string> side;  // "front" or "back"
  // Zone values: fractions separated by blanks as the job document has them, or in
  // readbackJob percentages separated by commas.
  std::vector<std::string> keys;
  std::vector<std::string> keyStatus;
  std::vector<std::string> measuredDensity;
  std::vector<std::string> density;
  std::vector<double> targetDensity;
  std::vector<std::string> separation;
  std::vector<double> inkSweep;
  // Red in bits 0-7, green in 8-15, blue in 16-23.
  std::vector<std::uint32_t> displayColor;
  std::vector<std::string> displayColorText;  // "r,g,b" fractions
  std::vector<bool> update;
  bool transferFront = false;
  bool transferBack = false;

  // Empties every list and the three names; status and the transfer flags belong to
  // the reader that fills the record next.
  void clear();

  void appendUnit(std::string unitSide, std::string unitSeparation, std::string unitKeys,
                  double unitInkSweep, std::string unitDensity, std::string unitMeasuredDensity,
                  double unitTargetDensity, bool unitUpdate);

  // Units by colour, as every job read from a document has them.
  std::size_t unitCount() const { return separation.size(); }
  // Units by key row: how many units a readback carries, colour or not.
  std::size_t keyRowCount() const { return keys.size(); }

  UnitInk unit(std::size_t index) const;
};

// "front", "back" or "front and back" for the sides a record's units print on, as the
// operator reads them; empty when no unit names a side.
std::string sidesText(const std::vector<std::string>& unitSides);

// Replaces the blanks of every key text by ",", the form the console writers split.
void putKeysInCommaForm(InkKeyJob& job);

// Hands the sent job's key rows, sides, sweeps and colours to the readback record, for
// installations that report the sent values back without a press round trip. Only the
// indexes that both records already have are touched.
void copySendToReadback(const InkKeyJob& send, InkKeyJob& readback);

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_INKKEY_JOB_H_
