// The frames that carry a job to the console card: the header (unit and key counts),
// the job name, one frame per printing unit (ink keys for a preset, density pairs for
// measurement data), the optional coater unit and the end of job; and the fixed
// clear-console sequence.
//
// Rules this link settles itself:
// - Key-row re-ordering (second side of an M600 console, reverse units): the row of K
//   zones is reversed. M600_SHIFT2 then shifts it by two zones towards the end (two "0"
//   zones in front, the last two dropped); M600_30KEYS appends two "0" zones, which is
//   where the four further bytes of its second-side form come from. M600_STANDARD and
//   the reverse-unit settings reverse only.
// - FLIP_UNITS_FRONT_BACK: a unit's console number is its SET_UNITS<i>_AS number
//   (Configuration::unitAs), the same map the readback turns back.
// - Special characters in the job name: ASCII letters, digits and printable marks stay;
//   the German umlauts and sharp s become ae, oe, ue, Ae, Oe, Ue, ss; every other byte
//   outside printable ASCII (control bytes, other UTF-8 sequences as a whole) becomes "_".
#ifndef KESTAVO_LINKS_CARD_JOB_FRAMES_H_
#define KESTAVO_LINKS_CARD_JOB_FRAMES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "platform/clock.h"

namespace kestavo::links {

// The options of Solvane's config.cfg that shape the frames.
struct CardPackageOptions {
  bool sendCoater = false;         // "ACTIVATE_SENDING_COATER=" ON
  bool specialCharacters = false;  // "ACTIVATE_SENDSPECIALCHARS=" ON
  bool borderKeys = false;         // "BORDER KEY CONTROL KBA=" ON
  // "COLORS NUMBERING=", where the colour code manager takes its codes from.
  std::string colourCodeTable;
};

struct CardJobInput {
  const config::Configuration& configuration;
  CardPackageOptions options;
  const jobs::JobState& state;
  const jobs::InkKeyJob& job;
  const jobs::InkKeyJob& currentKeys;
  // The colour code manager's code per unit; -1 (or a unit beyond the list) for none.
  std::vector<int> colourCodes;
  int coaterValue = 0;
  platform::CalendarTime now;
};

// Which part of the job one send carries.
struct CardJobSide {
  bool firstSide = true;
  bool splitSides = false;
  // Ink keys (command 0x03) when on, measurement data (0x06) when off.
  bool presetMode = true;
};

// The half-open range of unit indexes a send covers.
struct UnitRange {
  int first = 0;
  int last = 0;
};
UnitRange cardUnitRange(const config::Configuration& configuration, const jobs::InkKeyJob& job,
                        int pressUnits, CardJobSide side);

// 0 black, 1 cyan, 2 magenta, 3 yellow, 4 any other colour.
int colourIndex(std::string_view separation);

// The job name as the card gets it (special characters, date instead of the name).
std::string cardJobName(const CardJobInput& input);
std::string convertSpecialCharacters(std::string_view name);

// The two bytes of one ink key given as a fraction text.
std::uint16_t inkKeyZoneValue(double fraction, bool closed);

// The key row in the order the console wants it (see the file comment).
std::vector<std::string> reorderedKeyRow(const config::Configuration& configuration,
                                         std::vector<std::string> row, int keys);

std::string jobHeaderFrame(int units, int keys);
std::string jobNameFrame(std::string_view name);

// Every frame of one send, in order: header, name (preset only), units, coater, end.
std::vector<std::string> cardJobFrames(const CardJobInput& input, CardJobSide side);

// Header with no data, clear, a single empty unit, end of job.
std::vector<std::string> clearConsoleFrames();

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_JOB_FRAMES_H_
