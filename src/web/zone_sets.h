// The ink zones of a job record as the operator page draws them: per printing unit its
// colour, side, ductor and key openings in percent. Taken from the records the program
// already holds (the job last sent, the last readback), never from the files.
#ifndef KESTAVO_WEB_ZONE_SETS_H_
#define KESTAVO_WEB_ZONE_SETS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/inkkey_job.h"

namespace kestavo::web {

struct ZoneUnit {
  int number = 0;       // 1 for the first unit of the record
  std::string colour;   // the separation's name; empty when the record has none
  std::string side;     // "front", "back" or empty
  double ductor = 0.0;  // the ink sweep as the record has it
  std::vector<double> zones;  // key openings in percent, zone 1 first
  std::uint32_t displayColor = 0;  // red bits 0-7, green 8-15, blue 16-23; 0: not known
};

struct ZoneSet {
  std::string jobName;
  std::string side;  // "front", "back", "front and back"; empty when not known
  std::string at;    // local time the record was sent or saved
  std::vector<ZoneUnit> units;
  // What in the record looks wrong (no units, units of different widths, values that are
  // not numbers), for the operator to read beside the picture.
  std::vector<std::string> notes;

  // The widest unit's zone count.
  std::size_t zoneCount() const;
};

// The key openings of a key text: fractions of a job document ("0.25 0.4", or with
// commas) give percent times 100; a readback's percentages ("25,40") are taken as they
// stand. `badValues` counts the pieces that are not numbers (shown as 0).
std::vector<double> zoneOpenings(std::string_view keyText, bool fractions, int& badValues);

// A job as it went to the press: its zones are fractions of the sheet's key openings.
ZoneSet zonesOfSentJob(const jobs::InkKeyJob& job);
// A readback as it went to Solvane: its zones are percentages; `inkKeysFile` (its name)
// tells the side of a two-console press.
ZoneSet zonesOfReadback(const jobs::InkKeyJob& job, std::string_view inkKeysFile);

// An opening in percent as the page writes it: "25", "12.5".
std::string openingText(double percent);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_ZONE_SETS_H_
