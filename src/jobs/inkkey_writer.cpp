/*
 * Turns a read-back InkKeyJob into a JDF ink-zone document and writes it into the readback folder.
 * buildInkKeysDocument picks units and side partitions from an InkKeyLayout and fills each
 * separation through formatKeyList, toUtf8 and truncatedSweep; inkKeysFileText prints that tree.
 * InkKeyWriter::writeInkKeys takes the layout from the shared JobState at call time, applies the
 * sync delay and hands over to save. On a failed write, save keeps job, file name and layout in
 * pending_ for writePending; on success it sets lastSaved_, drops the kept readback and copies the
 * file to the log folder. Every outcome of save goes to recordTransfer.
 */
#include "jobs/inkkey_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::jobs {
namespace {

// Windows-1252 characters of the bytes 0x80..0x9F; zero where the code page leaves a
// byte undefined (those are read as Latin-1, i.e. as the C1 control of the same number).
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Encodes one code point in at most three bytes; every value passed here is a byte or a table
// entry, all below 0x10000, so no four-byte form is needed. Example: 0x100 gives 0xC4 0x80.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // length comes from the lead byte's top bits, and smallest is the lowest code point that
    // length may carry. A continuation byte (0x80..0xBF) or 0xF8 and above as lead falls to the
    // else and fails.
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails here, before any byte past the end is read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Rejects overlong forms: a two-byte sequence carrying 0x7F is below smallest (0x80), so that
    // text is treated as 8-bit.
    if (codePoint < smallest || codePoint > 0x10FFFF) return false;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

// The ductor value as the file carries it: truncated towards zero. Values that do not
// fit a whole number (or are not numbers at all) must not reach the conversion.
int truncatedSweep(double sweep) {
  // NaN and infinities give 0.
  if (!std::isfinite(sweep)) return 0;
  // Converting a double outside int's range to int is undefined behaviour, so both ends are
  // clamped first: 1e20 gives INT_MAX, -1e20 INT_MIN.
  if (sweep >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (sweep <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  // The cast truncates towards zero: 12.99 gives 12, -3.7 gives -3.
  return static_cast<int>(sweep);
}

// Always returns at least one piece, possibly empty. The pieces are views into text, so they are
// valid only while the caller's string lives.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // Drops one empty piece after a trailing comma, so "50,25," gives two pieces; "50,," still keeps
  // one empty piece.
  if (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();
  return pieces;
}

// pressKeys zeros joined by single blanks with no trailing blank, unlike formatKeyList's values: 3
// gives "0 0 0", and zero or negative gives "".
std::string zeroKeyList(int pressKeys) {
  std::string text;
  for (int k = 0; k < pressKeys; ++k) {
    if (k > 0) text += ' ';
    text += '0';
  }
  return text;
}

void addSeparationAttributes(xml::XmlNode& partition, std::string separation,
                             std::string zoneSettings, std::string inkSweep) {
  partition.addAttribute("Separation", std::move(separation));
  partition.addAttribute("ZoneSettingsX", std::move(zoneSettings));
  partition.addAttribute("mr:InkSweep", std::move(inkSweep));
}

// A null side leaves the Side attribute out, which happens when two consoles are set but no
// transfer side is.
xml::XmlNode* addSidePartition(xml::XmlNode& sheet, const char* side) {
  xml::XmlNode* partition = sheet.addChild("InkZoneProfile");
  if (side) partition->addAttribute("Side", side);
  return partition;
}

// A fixed preview block naming a single Front side and the constant preview URL, whatever the job.
void addPreview(xml::XmlNode& resourcePool) {
  xml::XmlNode* preview = resourcePool.addChild("Preview");
  preview->addAttribute("ID", "r0012.2");
  preview->addAttribute("Class", "Parameter");
  preview->addAttribute("Status", "Available");
  preview->addAttribute("PartIDKeys", "SignatureName SheetName Side");
  preview->addAttribute("PreviewFileType", "PNG");
  preview->addAttribute("DescriptiveName", "png-Files for preview");
  preview->addAttribute("PreviewUsage", "Viewable");
  xml::XmlNode* signature = preview->addChild("Preview");
  signature->addAttribute("SignatureName", "SIG1");
  xml::XmlNode* sheet = signature->addChild("Preview");
  sheet->addAttribute("SheetName", "S1");
  xml::XmlNode* side = sheet->addChild("Preview");
  side->addAttribute("Side", "Front");
  side->addAttribute("URL", kInkKeysPreviewUrl);
}

}  // namespace

std::string formatKeyList(std::string_view percentList, int pressKeys) {
  // Clamped to 0..kMaxInkKeyFileKeys before use, so a negative count gives "" and an oversized one
  // at most 1024 zeros.
  pressKeys = std::clamp(pressKeys, 0, kMaxInkKeyFileKeys);
  // Only blanks and tabs count as empty; any other text is split and parsed.
  const std::size_t firstNonBlank = percentList.find_first_not_of(" \t");
  if (firstNonBlank == std::string_view::npos) return zeroKeyList(pressKeys);

  const std::vector<std::string_view> values = splitAtCommas(percentList);
  // Values beyond pressKeys are dropped and missing ones are not filled: "10,20,30,40" with 2 keys
  // gives "0.100 0.200 ".
  const std::size_t count = std::min(values.size(), static_cast<std::size_t>(pressKeys));
  std::string text;
  for (std::size_t k = 0; k < count; ++k) {
    // Each percent value becomes a fraction followed by a blank: "33.3" gives "0.333 ", and an
    // empty piece or a non-number gives "0.000 ".
    text += platform::cformat("%2.3f ", platform::atofC(values[k]) * 0.01);
  }
  return text;
}

std::string toUtf8(std::string_view text) {
  // Valid text is returned as it is. Otherwise every byte is converted, including bytes that
  // already formed valid sequences.
  if (isValidUtf8(text)) return std::string(text);
  std::string converted;
  converted.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    std::uint32_t codePoint = byte;
    // Only 0x80..0x9F with a non-zero table entry is remapped; every other byte keeps its own
    // value as code point.
    if (byte >= 0x80 && byte <= 0x9F && kWindows1252High[byte - 0x80] != 0) {
      codePoint = kWindows1252High[byte - 0x80];
    }
    appendUtf8(converted, codePoint);
  }
  return converted;
}

// The front name is checked before the back name, ignoring case, and any other path gives
// "inkkeys". The result names the log copy and picks the side recorded for the transfer.
std::string inkKeysLogStem(std::string_view path) {
  const std::string lower = platform::toLower(path);
  if (lower.find("inkkeys_f") != std::string::npos) return "inkkeys_f";
  if (lower.find("inkkeys_b") != std::string::npos) return "inkkeys_b";
  return "inkkeys";
}

// Copies the press shape from JobState at the moment of the call, so a layout kept in pending_
// does not follow later changes.
InkKeyLayout inkKeyLayout(const JobState& state, const config::Configuration& configuration) {
  InkKeyLayout layout;
  layout.pressUnits = state.pressUnits;
  layout.pressKeys = state.pressKeys;
  layout.frontUnitCount = state.frontUnitCount;
  layout.dualConsole = state.dualConsole;
  layout.transferSide = state.transferSide;
  layout.twoCards = configuration.twoCards();
  return layout;
}

std::unique_ptr<xml::XmlNode> buildInkKeysDocument(const InkKeyJob& readbackJob,
                                                   const InkKeyLayout& layout) {
  // Converted once and used for both DescriptiveName attributes; quotes, ampersands and brackets
  // are escaped by the XML printer, as the tests show.
  const std::string name = toUtf8(readbackJob.name);

  auto root = std::make_unique<xml::XmlNode>("JDF");
  root->addAttribute("ID", "n0001");
  root->addAttribute("Type", "ProcessGroup");
  root->addAttribute("Category", "Printing");
  root->addAttribute("Types", "InkZoneCalculation ConventionalPrinting");
  root->addAttribute("JobID", "K_401");
  root->addAttribute("xmlns", kInkKeysJdfNamespace);
  root->addAttribute("Status", "Waiting");
  root->addAttribute("Version", "1.2");
  root->addAttribute("xmlns:mr", kInkKeysMrNamespace);
  root->addAttribute("ICSVersions", "MISCPS_L1-1.0");
  root->addAttribute("DescriptiveName", name);

  xml::XmlNode* resourcePool = root->addChild("ResourcePool");
  xml::XmlNode* profile = resourcePool->addChild("InkZoneProfile");
  profile->addAttribute("ID", "r0013");
  profile->addAttribute("Class", "Parameter");
  profile->addAttribute("Status", "Available");
  profile->addAttribute("PartIDKeys", "SignatureName SheetName Side Separation");
  profile->addAttribute("DescriptiveName", name);
  profile->addAttribute("ZoneWidth", "32.5");
  profile->addAttribute("mr:Type", "Slider");
  xml::XmlNode* signature = profile->addChild("InkZoneProfile");
  signature->addAttribute("SignatureName", "SIG1");
  xml::XmlNode* sheet = signature->addChild("InkZoneProfile");
  sheet->addAttribute("SheetName", "S1");

  // Only dualConsole == 1 counts as two consoles. transferSide 0 writes the front units.
  // transferSide 1 writes the back units, counted as pressUnits minus frontUnitCount and read from
  // index 0 of the readback. Any other value writes all pressUnits under a partition without Side.
  const bool dualConsole = layout.dualConsole == 1;
  const char* firstSide = "Front";
  int unitCount = layout.pressUnits;
  if (dualConsole && layout.transferSide == 0) {
    unitCount = layout.frontUnitCount;
  } else if (dualConsole && layout.transferSide == 1) {
    firstSide = "Back";
    unitCount = layout.pressUnits - layout.frontUnitCount;
  } else if (dualConsole) {
    firstSide = nullptr;
  }
  // A negative count, such as 2 press units with 3 front units on the back console, becomes 0 and
  // leaves an empty side partition; a damaged count stops at kMaxInkKeyFileUnits.
  unitCount = std::clamp(unitCount, 0, kMaxInkKeyFileUnits);

  xml::XmlNode* sidePartition = addSidePartition(*sheet, firstSide);
  bool backOpened = false;
  // The zero row for dummy units, built once: 2 keys give "0 0".
  const std::string zeros = formatKeyList({}, layout.pressKeys);
  for (int unit = 0; unit < unitCount; ++unit) {
    const auto i = static_cast<std::size_t>(unit);
    const bool hasKeys = i < readbackJob.keys.size();
    // One console serves both sides: the back units follow under their own partition.
    if (!dualConsole && !backOpened && hasKeys && valueAt(readbackJob.side, i) == "back") {
      sidePartition = addSidePartition(*sheet, "Back");
      backOpened = true;
    }
    xml::XmlNode* separation = sidePartition->addChild("InkZoneProfile");
    // A unit with a key row but no colour gets DummyColor, zeros and sweep "0". A unit past the
    // key rows gets sweep "000" instead, or, with two cards, an element without attributes.
    if (hasKeys) {
      const std::string colour = valueAt(readbackJob.separation, i);
      if (colour.empty()) {
        addSeparationAttributes(*separation, kDummyColor, zeros, "0");
      } else {
        addSeparationAttributes(
            *separation, toUtf8(colour), formatKeyList(readbackJob.keys[i], layout.pressKeys),
            platform::cformat("%d", truncatedSweep(valueAt(readbackJob.inkSweep, i))));
      }
    } else if (!layout.twoCards) {
      addSeparationAttributes(*separation, kDummyColor, zeros, "000");
    }
  }

  addPreview(*resourcePool);
  return root;
}

std::string inkKeysFileText(const InkKeyJob& readbackJob, const InkKeyLayout& layout) {
  // Builds and prints in one step; the tree is discarded once printed.
  return buildInkKeysDocument(readbackJob, layout)->print();
}

// lastInkKeysSave_ reads the clock through context_, not the moved-from parameter; this works
// because context_ is declared first. The first delay is measured from construction.
InkKeyWriter::InkKeyWriter(InkKeyWriterContext context)
    : context_(std::move(context)), lastInkKeysSave_(context_.clock.monotonic()) {}

// Applies only with the installation flag set. elapsed is truncated to whole seconds, so with a
// delay of 15, 14.999 s counts as 14 and holds the file back.
bool InkKeyWriter::heldBackBySyncDelay() {
  if (!context_.configuration.RIDEZA_INSTALLATION) return false;
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
      context_.clock.monotonic() - lastInkKeysSave_);
  if (elapsed.count() < context_.configuration.SYNC_DELAY) {
    context_.log.writeLine("not saved inkkeys file because of synch delay");
    return true;
  }
  return false;
}

// The layout comes from the current state here, while writePending reuses the one stored with the
// kept readback.
bool InkKeyWriter::writeInkKeys(const InkKeyJob& readbackJob, std::string_view fileName) {
  if (heldBackBySyncDelay()) return false;
  context_.log.writeLine("save inkkeys file");
  return save(readbackJob, fileName, inkKeyLayout(context_.state, context_.configuration));
}

bool InkKeyWriter::writePending() {
  // With nothing kept this reports success without logging. Unlike writeInkKeys, it does not check
  // the sync delay.
  if (!pending_) return true;
  context_.log.writeLine("save inkkeys file kept from before");
  // A copy, because save takes its arguments by reference and may reassign or reset pending_ while
  // still reading them.
  const Pending waiting = *pending_;
  return save(waiting.job, waiting.fileName, waiting.layout);
}

bool InkKeyWriter::save(const InkKeyJob& readbackJob, std::string_view fileName,
                        const InkKeyLayout& layout) {
  // Each failure records a not-transferred event and puts the reason into the status file. It also
  // replaces any kept readback with this one and its layout, so the newest failed readback is the
  // one retried.
  auto keep = [&](const std::string& reason) {
    recordTransfer(readbackJob, fileName, log::kNotTransferred, reason);
    const std::string error = reason + "; readback kept for another attempt";
    context_.log.setStatus(log::kNotTransferred, error);
    pending_ = Pending{readbackJob, std::string(fileName), layout, error};
    return false;
  };
  // An empty folder is refused before any path is built from it.
  if (context_.readbackFolder.empty()) {
    context_.log.writeLine("inkkeys file not saved: no readback folder");
    return keep("no readback folder");
  }
  const std::string path = context_.readbackFolder + std::string(fileName);
  // Only logged; the limits themselves are applied in buildInkKeysDocument and formatKeyList.
  if (layout.pressUnits > kMaxInkKeyFileUnits || layout.pressKeys > kMaxInkKeyFileKeys) {
    context_.log.writeLine(platform::cformat("inkkeys file limited to %d units and %d keys",
                                             kMaxInkKeyFileUnits, kMaxInkKeyFileKeys));
  }
  // lastError is read straight after the failed write. A refused link gets its own log line and
  // reason; other errors put the numeric code in the log and errorText in the reason.
  if (!context_.files->writeFile(path, inkKeysFileText(readbackJob, layout))) {
    const int error = context_.files->lastError();
    context_.log.writeLine(
        platform::isRefusedLink(error)
            ? "refused link " + path
            : platform::cformat("inkkeys file not saved: %s error %d", path.c_str(), error));
    return keep(platform::isRefusedLink(error)
                    ? "refused link"
                    : "ink-key file not saved: " + platform::errorText(error));
  }
  // The kept readback is written now, or a newer one that reached Solvane made it stale;
  // the failure it told in the status file is mended, unless another report followed.
  if (pending_) {
    // The status goes back to transferred only while an Error entry with exactly the kept error
    // text is still there, so a report made since is not hidden.
    const auto entries = context_.log.statusEntries();
    const bool stillTold = std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
      return entry.first == "Error" && entry.second == pending_->reportedError;
    });
    if (stillTold) context_.log.setStatus(log::kTransferred);
    pending_.reset();
  }
  // Only a file that reached Solvane starts the delay; a failed attempt may be retried.
  lastInkKeysSave_ = context_.clock.monotonic();
  // savedAt is local time in the header's format, and the record is stored as written for the
  // operator page.
  lastSaved_ = Saved{path, readbackJob.name,
                     platform::formatTime("%Y-%m-%d %H:%M:%S", context_.clock.localTime()),
                     readbackJob};
  recordTransfer(readbackJob, fileName, log::kReadbackSaved, "");

  // The copy's name is the local time to the second plus the stem, so two saves within one second
  // under the same stem share a name. copyFile's result is not checked, and a failed copy still
  // returns true.
  const std::string copy = context_.logFolder + "//" +
                           platform::formatTime("%Y%m%d_%H%M%S", context_.clock.localTime()) +
                           "_" + inkKeysLogStem(path) + ".xml";
  context_.files->copyFile(path, copy);
  return true;
}

void InkKeyWriter::recordTransfer(const InkKeyJob& readbackJob, std::string_view fileName,
                                  std::string result, std::string reason) {
  // Without a history nothing is recorded, on success or failure.
  if (context_.transfers == nullptr) return;
  log::TransferEvent event;
  event.jobName = readbackJob.name;
  // The side comes from the file name: the front and back console files give "front" and "back",
  // and the single-console file gives a text made from the record's sides.
  const std::string stem = inkKeysLogStem(fileName);
  if (stem == "inkkeys_f") event.side = "front";
  if (stem == "inkkeys_b") event.side = "back";
  if (stem == "inkkeys") event.side = sidesText(readbackJob.side);
  event.direction = log::TransferDirection::kFromPress;
  event.route = context_.configuration.PRESS_FORMAT;
  event.result = std::move(result);
  event.reason = std::move(reason);
  // Only the file's own name, such as "inkkeys.xml", without the folder part.
  event.file = platform::fileNameOf(fileName);
  context_.transfers->record(std::move(event));
}

}  // namespace kestavo::jobs
