/*
 * Builds the frames that send a job, or a clear command, to the console card. cardJobFrames picks
 * the side's units through cardUnitRange and then emits, in order: a header, a name frame in
 * preset mode, one unit frame per real separation, an optional coater unit and end-of-job. In
 * preset mode a unit frame carries a colour code, a console unit number, the ink sweep and the key
 * zones. In measurement mode it carries colour 0xFF with target and measured densities instead.
 */
#include "links/card_job_frames.h"

#include <algorithm>
#include <cmath>

#include "links/card_frame.h"
#include "platform/text.h"

namespace kestavo::links {

namespace {

// This value is sent for a closed key or for a negative value.
constexpr std::uint16_t kZoneClosed = 0x4000;
constexpr std::uint16_t kZoneMinimum = 100;  // 1.00 %
// This value is sent for border keys that are zero at both ends of the row.
constexpr std::uint16_t kZoneNotUsed = 0xFFFF;
constexpr std::uint8_t kCoaterColour = 0x1F;
constexpr std::uint8_t kMeasurementColour = 0xFF;
constexpr int kBackColourOffset = 0x40;
// Spot colours get 4, 5, 6, ... in the order they appear within one job.
constexpr int kSpotColourBase = 4;
// A name longer than this is cut: the console shows a few dozen characters at most.
constexpr std::size_t kMaxNameLength = 1000;

// Pieces of a value list written with blanks or commas.
std::vector<std::string> listPieces(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  bool any = false;
  for (char c : text) {
    // A run of separators makes no empty pieces: "1, ,2" gives {"1", "2"}.
    if (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n') {
      if (any) pieces.push_back(piece);
      piece.clear();
      any = false;
    } else {
      piece.push_back(c);
      any = true;
    }
  }
  if (any) pieces.push_back(piece);
  return pieces;
}

// Values are truncated as the console counts them; the slack keeps a decimal like 0.29
// (28.999999... in binary) from losing its last step.
constexpr double kTruncationSlack = 1e-6;

std::uint16_t clamp16(double value) {
  value += kTruncationSlack;
  // Negative values, zero and NaN all fail value > 0 and give 0.
  if (!(value > 0)) return 0;
  if (value >= 65535.0) return 65535;
  return static_cast<std::uint16_t>(value);
}

std::uint8_t clamp8(double value) {
  value += kTruncationSlack;
  if (!(value > 0)) return 0;
  if (value >= 255.0) return 255;
  return static_cast<std::uint8_t>(value);
}

bool isBack(const jobs::InkKeyJob& job, int unit) {
  return jobs::valueAt(job.side, static_cast<std::size_t>(unit)) == "back";
}

bool onlyBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Keys are reversed on the later side under the M600_* flags, and on a dual console by the
// reverse-unit flags of the console being sent to.
bool reordersKeys(const CardJobInput& input, CardJobSide side) {
  const config::Configuration& c = input.configuration;
  if (!side.firstSide && (c.M600_30KEYS || c.M600_STANDARD || c.M600_SHIFT2)) return true;
  if (input.state.dualConsole != 1) return false;
  return input.state.frontCommand ? (c.REVERSE_UNIT || c.SEND_REVERSEUNIT)
                                  : (c.LOWER_REVERSE_UNIT || c.SEND_LOWER_REVERSEUNIT);
}

// The cases are tried in order and the first match wins. A spot takes the next value of
// spotCounter, which every unit of one job shares, so a job's spots count 4, 5, 6. On the first
// side a back cyan becomes 1 + 0x40 = 0x41, which the scanner reads as back CYN.
int unitColourCode(const CardJobInput& input, CardJobSide side, int unit, int& spotCounter) {
  const config::Configuration& c = input.configuration;
  const int index = colourIndex(jobs::valueAt(input.job.separation, static_cast<std::size_t>(unit)));
  const bool back = isBack(input.job, unit);
  auto nextSpot = [&] { return kSpotColourBase + spotCounter++; };
  if (c.MITSUBISHI_WEB && !back) return index == kSpotColourBase ? nextSpot() : index;
  const int managed = jobs::valueAt(input.colourCodes, static_cast<std::size_t>(unit));
  if (c.KBA_COLOR_CODE_MANAGER && static_cast<std::size_t>(unit) < input.colourCodes.size() &&
      managed >= 0) {
    return managed;
  }
  if (back && side.firstSide) {
    if (c.CP2000_FRONTBACK) return nextSpot();
    return (index == kSpotColourBase ? nextSpot() : index) + kBackColourOffset;
  }
  if (c.CP2000_FRONTBACK && back) return nextSpot();
  return index == kSpotColourBase ? nextSpot() : index;
}

int consoleUnitNumber(const CardJobInput& input, int unit) {
  const config::Configuration& c = input.configuration;
  const bool back = isBack(input.job, unit);
  // Worked out wide: a first back unit near the limits of int must not overflow. Only
  // the low byte reaches the frame, and the narrowing keeps it.
  const long long front = input.state.frontUnitCount;
  long long number;
  // For example, with WEB_PRESS_SINGLE_CONSOLE, four front units and UNIT_WEB_PRESS_SINGLE_CONSOLE
  // at 9, back unit index 5 becomes 9 + (5 - 4) = 10.
  if (c.FLIP_UNITS_FRONT_BACK) {
    number = c.unitAs(unit + 1);
  } else if (c.WEB_PRESS_SINGLE_CONSOLE && back) {
    number = static_cast<long long>(c.UNIT_WEB_PRESS_SINGLE_CONSOLE) + (unit - front);
  } else {
    number = unit + 1;
  }
  if (back && c.MITSUBISHI_WEB) {
    number = number - front + static_cast<long long>(c.UNIT_WEB_PRESS_SINGLE_CONSOLE) - 1;
  }
  return static_cast<int>(number & 0xFF);
}

std::string presetZones(const CardJobInput& input, CardJobSide side, int unit, int zones) {
  std::string bytes;
  const std::string keysText = jobs::valueAt(input.job.keys, static_cast<std::size_t>(unit));
  std::vector<std::string> row = listPieces(keysText);
  const int keys = input.state.pressKeys;
  // A unit without key values gets all-zero zones, two bytes each.
  if (keysText.empty() || onlyBlank(keysText)) return std::string(static_cast<std::size_t>(zones) * 2, '\0');
  // The row is fitted to the press's key count first, reordered if needed, and then padded or cut
  // to the frame's zone count. Under M600_30KEYS on the later side, that zone count is two more
  // than the keys.
  row.resize(static_cast<std::size_t>(std::max(keys, 0)), "0");
  if (reordersKeys(input, side)) row = reorderedKeyRow(input.configuration, row, keys);
  row.resize(static_cast<std::size_t>(zones), "0");
  const std::vector<std::string> status =
      listPieces(jobs::valueAt(input.currentKeys.keyStatus, static_cast<std::size_t>(unit)));
  std::vector<double> percent;
  for (const std::string& value : row) percent.push_back(platform::atofC(value) * 100.0);
  for (std::size_t k = 0; k < percent.size(); ++k) {
    const double mirror = percent[percent.size() - 1 - k];
    std::uint16_t value;
    // A key is a border key only when it and its mirror from the other end are both zero; with
    // four keys, keys 0 and 3 mirror each other.
    if (input.options.borderKeys && percent[k] == 0 && mirror == 0) {
      value = kZoneNotUsed;
    } else {
      // A key status of "0" closes the key whatever its value.
      value = inkKeyZoneValue(percent[k] / 100.0, k < status.size() && status[k] == "0");
    }
    appendLittleEndian16(bytes, value);
  }
  return bytes;
}

std::string measurementZones(const CardJobInput& input, int unit, int zones) {
  std::vector<std::string> target = listPieces(jobs::valueAt(input.job.density, static_cast<std::size_t>(unit)));
  std::vector<std::string> measured =
      listPieces(jobs::valueAt(input.job.measuredDensity, static_cast<std::size_t>(unit)));
  // Both lists are padded with empty pieces to the same length.
  const std::size_t longer = std::max(target.size(), measured.size());
  target.resize(longer);
  measured.resize(longer);
  const double targetDensity = jobs::valueAt(input.job.targetDensity, static_cast<std::size_t>(unit)) * 100.0;
  const int option = input.configuration.TARNCONTROL_OPTION;
  std::string bytes;
  for (int k = 0; k < zones; ++k) {
    double a = 0, b = 0;
    if (static_cast<std::size_t>(k) < longer) {
      a = platform::atofC(target[static_cast<std::size_t>(k)]) * 100.0;
      b = platform::atofC(measured[static_cast<std::size_t>(k)]) * 100.0;
    }
    // With option 1 or 3, a zone with no measured value takes the unit's target density.
    if (b == 0 && (option == 1 || option == 3)) b = targetDensity;
    // When either value is above 255, both are lowered by the same amount so their difference
    // survives: 280 and 250 become 255 and 225.
    if (a > 255 || b > 255) {
      const double over = std::max(a, b) - 255;
      a -= over;
      b -= over;
    }
    bytes.push_back(static_cast<char>(clamp8(a)));
    bytes.push_back(static_cast<char>(clamp8(b)));
  }
  return bytes;
}

std::string unitFrame(const CardJobInput& input, CardJobSide side, int unit, int dataLength,
                      int& spotCounter) {
  // Four bytes of data come before the zones, so a length of 2 * keys + 4 gives one two-byte zone
  // per key.
  const int zones = (dataLength - 4) / 2;
  std::string data;
  if (side.presetMode) {
    data.push_back(static_cast<char>(unitColourCode(input, side, unit, spotCounter) & 0xFF));
  } else {
    data.push_back(static_cast<char>(kMeasurementColour));
  }
  data.push_back(static_cast<char>(consoleUnitNumber(input, unit) & 0xFF));
  if (side.presetMode) {
    appendLittleEndian16(data, clamp16(jobs::valueAt(input.job.inkSweep, static_cast<std::size_t>(unit)) * 100.0));
    data += presetZones(input, side, unit, zones);
  } else {
    const double targetDensity = jobs::valueAt(input.job.targetDensity, static_cast<std::size_t>(unit));
    // The measured value is the mean of the non-zero densities: "1.2 0 1.4" gives 1.3, which is
    // sent as 130.
    double sum = 0;
    int count = 0;
    for (const std::string& piece : listPieces(jobs::valueAt(input.job.measuredDensity, static_cast<std::size_t>(unit)))) {
      const double value = platform::atofC(piece);
      if (value != 0) {
        sum += value;
        ++count;
      }
    }
    data.push_back(static_cast<char>(clamp8(targetDensity * 100.0)));
    data.push_back(static_cast<char>(clamp8(count > 0 ? sum / count * 100.0 : 0.0)));
    data += measurementZones(input, unit, zones);
  }
  return cardFrame(side.presetMode ? card_command::kUnit : card_command::kMeasurement, data);
}

}  // namespace

int colourIndex(std::string_view separation) {
  // Leading blanks and tabs are dropped before the lower-cased compare. If the name holds a ';',
  // it is taken from the second character up to the ';'.
  std::string name = platform::toLower(separation.substr(std::min(separation.find_first_not_of(" \t"), separation.size())));
  const std::size_t semicolon = name.find(';');
  if (semicolon != std::string::npos) name = semicolon >= 1 ? name.substr(1, semicolon - 1) : std::string();
  // Empty and unknown names both count as spots, index 4.
  if (name.empty()) return 4;
  if (name == "blk" || name == "key" || name == "black") return 0;
  if (name == "cyn" || name == "cyan") return 1;
  if (name == "mag" || name == "magenta") return 2;
  if (name == "yel" || name == "yellow") return 3;
  return 4;
}

std::string convertSpecialCharacters(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> kReplacements[] = {
      {"\xC3\xA4", "ae"}, {"\xC3\xB6", "oe"}, {"\xC3\xBC", "ue"}, {"\xC3\x84", "Ae"},
      {"\xC3\x96", "Oe"}, {"\xC3\x9C", "Ue"}, {"\xC3\x9F", "ss"}};
  std::string converted;
  for (std::size_t i = 0; i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // Printable ASCII passes through as it is, and each listed two-byte sequence becomes two
    // letters.
    if (byte >= 0x20 && byte < 0x7F) {
      converted.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    bool replaced = false;
    for (const auto& [from, to] : kReplacements) {
      if (name.substr(i, from.size()) == from) {
        converted.append(to);
        i += from.size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    // One "_" for a whole UTF-8 sequence: its lead byte and the continuation bytes.
    ++i;
    while (byte >= 0xC0 && i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) ++i;
    // A lone continuation byte or a control byte gets its own "_".
    converted.push_back('_');
  }
  return converted;
}

std::string cardJobName(const CardJobInput& input) {
  std::string name = input.state.jobName;
  if (input.options.specialCharacters) name = convertSpecialCharacters(name);
  // When date substitution is on it replaces the name entirely, so special-character conversion
  // has no effect.
  if (input.configuration.SUBSTITUTE_JOBNAME_WITH_DATE) {
    name = platform::formatTime("%H%M_%Y%m%d", input.now);
  }
  return name;
}

std::uint16_t inkKeyZoneValue(double fraction, bool closed) {
  // For example, 0.005 is 0.5 %, which is raised to 100 (1.00 %), and 0.29 gives 2900.
  const double percent = fraction * 100.0;
  if (percent < 0 || closed) return kZoneClosed;
  if (percent > 0 && percent <= 1) return kZoneMinimum;
  return clamp16(percent * 100.0);
}

std::vector<std::string> reorderedKeyRow(const config::Configuration& configuration,
                                         std::vector<std::string> row, int keys) {
  // Example with four keys {1,2,3,4}: reversing gives {4,3,2,1}, M600_SHIFT2 makes that {0,0,4,3},
  // and M600_30KEYS then appends two zeros for six pieces.
  row.resize(static_cast<std::size_t>(std::max(keys, 0)), "0");
  std::reverse(row.begin(), row.end());
  if (configuration.M600_SHIFT2) {
    row.insert(row.begin(), 2, "0");
    row.resize(static_cast<std::size_t>(std::max(keys, 0)));
  }
  if (configuration.M600_30KEYS) row.insert(row.end(), 2, "0");
  return row;
}

UnitRange cardUnitRange(const config::Configuration& configuration, const jobs::InkKeyJob& job,
                        int pressUnits, CardJobSide side) {
  // The range is half-open, and front counts the units marked "front", capped at the press units.
  // With 8 units, 4 of them front, split sides give [0,4) and [4,8).
  const int units = std::max(pressUnits, 0);
  const int front = std::min(
      static_cast<int>(std::count(job.side.begin(), job.side.end(), std::string("front"))), units);
  const bool twoCards = configuration.twoCards();
  if (side.splitSides) return side.firstSide ? UnitRange{0, front} : UnitRange{front, units};
  if (configuration.TARNCONTROL_CP2K || configuration.CP2000_FRONTBACK) return {0, units};
  if (!side.firstSide) return {front, units};
  return twoCards ? UnitRange{0, front} : UnitRange{0, units};
}

std::string jobHeaderFrame(int units, int keys) {
  std::string data;
  data.push_back(static_cast<char>(units & 0xFF));
  data.push_back(static_cast<char>(keys & 0xFF));
  return cardFrame(card_command::kHeader, data);
}

std::string jobNameFrame(std::string_view name) {
  name = name.substr(0, std::min(name.size(), kMaxNameLength));
  std::string data;
  // The 16-bit length counts the name and its trailing NUL; nameText skips these two bytes and
  // stops at the NUL.
  appendLittleEndian16(data, static_cast<std::uint16_t>(name.size() + 1));
  data.append(name);
  data.push_back('\0');
  return cardFrame(card_command::kName, data);
}

std::vector<std::string> cardJobFrames(const CardJobInput& input, CardJobSide side) {
  const config::Configuration& c = input.configuration;
  const int units = input.state.pressUnits;
  const int keys = std::max(input.state.pressKeys, 0);
  const UnitRange range = cardUnitRange(c, input.job, units, side);
  // dataLength sets the zone count, and the later side under M600_30KEYS gets 4 more bytes, which
  // makes two more zones.
  int dataLength = 2 * keys + 4;
  if (!side.firstSide && c.M600_30KEYS) dataLength = 2 * keys + 8;

  std::vector<std::string> frames;
  // When the coater is sent, the header counts it as one more unit.
  frames.push_back(jobHeaderFrame(units + (input.options.sendCoater ? 1 : 0), keys));
  if (side.presetMode) frames.push_back(jobNameFrame(cardJobName(input)));
  int spotCounter = 0;
  for (int unit = range.first; unit < range.last; ++unit) {
    // Indices past the job's units, blank separations and "dummycolor" send no frame.
    if (static_cast<std::size_t>(unit) >= input.job.unitCount()) continue;
    const std::string& separation = input.job.separation[static_cast<std::size_t>(unit)];
    if (onlyBlank(separation) || platform::equalsIgnoreCase(separation, "dummycolor")) continue;
    frames.push_back(unitFrame(input, side, unit, dataLength, spotCounter));
  }
  if (input.options.sendCoater) {
    std::string data;
    data.push_back(static_cast<char>(kCoaterColour));
    // The coater is numbered one past the size of the unit range, and its zones are filled with
    // 0x01 bytes.
    data.push_back(static_cast<char>((range.last - range.first + 1) & 0xFF));
    appendLittleEndian16(data, clamp16(input.coaterValue * 100.0));
    data.append(static_cast<std::size_t>(dataLength - 4), '\x01');
    frames.push_back(cardFrame(card_command::kUnit, data));
  }
  frames.push_back(endOfJobFrame());
  return frames;
}

std::vector<std::string> clearConsoleFrames() {
  // In order: a header without data, a clear with two zero bytes, a unit frame of colour 0, unit 1
  // and ductor 0 with no zones, then end-of-job.
  return {cardFrame(card_command::kHeader, ""), cardFrame(card_command::kClear, std::string(2, '\0')),
          cardFrame(card_command::kUnit, std::string("\x00\x01\x00\x00", 4)), endOfJobFrame()};
}

}  // namespace kestavo::links
