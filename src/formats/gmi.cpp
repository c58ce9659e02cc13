/*
 * Writes and reads two GMI console formats. The j0l form writes a text lookup file first, one
 * "number=colour,side" line per unit, and then a binary key file laid out by kGmiJ0lLayout.
 * Reading accepts either file name and always reads the key file beside it. The XML form rebuilds
 * the template's root with a fresh Job element and one InkUnit per unit, holding percent keys and
 * a rounded ductor. Reading that form appends units to the readback job only once every InkUnit in
 * the file has been understood.
 */
#include "formats/gmi.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/line_text.h"
#include "formats/output_files.h"
#include "formats/plain_numbers.h"
#include "formats/press_file_reading.h"
#include "formats/split_trimmed.h"
#include "formats/template_files.h"
#include "platform/text.h"
#include "xml/xml_node.h"

namespace kestavo::formats {
namespace {

// The declaration is written by hand with CRLF in front of the printed tree, whose own leading
// text is cut off in gmiXmlText.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
// readGmiXml reads one byte past this limit, so the size check in its lambda can tell a file that
// exceeds it from one that only reaches it.
constexpr std::size_t kMaxXmlBytes = 1 << 20;

// Both kinds of separator count; a path without one has an empty folder.
std::string_view folderOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

// A path without a separator is all file name.
std::string_view fileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Any side value other than exactly "back", including "Back", is written as "front".
std::string sideOf(const jobs::InkKeyJob& job, std::size_t unit) {
  return jobs::valueAt(job.side, unit) == "back" ? "back" : "front";
}

// Each line reads e.g. "2=Pantone 185,front". CR, LF and commas in a colour become '_' so a name
// cannot break a line or add a field. A head lacking a final newline gets CRLF first. The caller
// keeps `units` within unitCount.
std::string lookupText(std::string head, const jobs::InkKeyJob& sendJob, std::size_t units) {
  if (!head.empty() && head.back() != '\n') head += "\r\n";
  for (std::size_t u = 0; u < units; ++u) {
    std::string colour = sendJob.separation[u];
    std::replace_if(colour.begin(), colour.end(),
                    [](char c) { return c == '\r' || c == '\n' || c == ','; }, '_');
    head += std::to_string(u + 1) + "=" + colour + "," + sideOf(sendJob, u) + "\r\n";
  }
  return head;
}

// The root element of a parsed document, or null.
const xml::XmlNode* rootElement(const xml::XmlNode& document) {
  // The last element child is taken as root; a document with none gives null.
  const xml::XmlNode* root = nullptr;
  for (const xml::XmlNode* child : document.children()) {
    if (child->type == xml::kElement) root = child;
  }
  return root;
}

// Success needs load to succeed, no parse error flagged and a root element present, so callers may
// dereference rootElement afterwards.
bool parse(std::string_view text, xml::XmlNode& document) {
  xml::XmlParseOptions options;
  options.escapeChar = '\0';
  return document.load(text, options) && !options.errorOccurred && rootElement(document) != nullptr;
}

std::string percentKeys(std::string_view keys, int pressKeys, bool neutral) {
  const std::vector<std::string> pieces = keyPieces(keys);
  std::string text;
  for (int k = 0; k < pressKeys; ++k) {
    const std::size_t index = static_cast<std::size_t>(k);
    double percent = 0.0;
    if (!neutral && index < pieces.size() && !pieces[index].empty()) {
      percent = std::clamp(platform::atofC(pieces[index]), 0.0, 1.0) * 100.0;
    }
    if (k > 0) text += ' ';
    text += platform::cformat("%.1f", percent);
  }
  return text;
}

// Non-finite or huge sweeps become 0. %.0f rounds, so 20.4 gives "20", and a small negative such
// as -0.3 prints "-0", which is turned into "0".
std::string ductorText(double inkSweep) {
  if (!std::isfinite(inkSweep) || std::fabs(inkSweep) > 1e9) inkSweep = 0.0;
  const std::string text = platform::cformat("%.0f", inkSweep);
  return text == "-0" ? "0" : text;
}

}  // namespace

const ByteRecordLayout kGmiJ0lLayout{
    .keyRow =
        [](std::string_view keys, int keyCount, std::size_t, bool neutral) {
          // A neutral unit passes empty key text, so its row carries no openings.
          return binaryKeyRow(neutral ? "" : leftTrimmedKeyText(keys), "", keyCount,
                              kStandardByteRule);
        },
    .percentOf = &wholePercentOfByte};

// Fails without writing anything if either template cannot be loaded. It also fails, logging, when
// byteRecordFile returns empty because the press does not fit the key file.
bool writeGmiJ0l(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const std::optional<std::string> lookupHead = loadTemplate(
      context, templatePath(context.appPath, kGmiLookupTemplate), kGmiLookupTemplateTexts);
  if (!lookupHead) return false;
  const std::optional<std::string> keysHead =
      loadTemplate(context, templatePath(context.appPath, kGmiJ0lTemplate));
  if (!keysHead) return false;
  const int pressUnits = context.jobState.pressUnits;
  const std::string keys =
      byteRecordFile(kGmiJ0lLayout, *keysHead, sendJob, pressUnits, context.jobState.pressKeys);
  if (keys.empty()) {
    context.log.writeLine("press too large for " + std::string(kGmiKeysFileName));
    return false;
  }
  // Units are limited by both the configured press (a negative count counts as 0) and the job, so
  // lookupText never reads past the job's separations.
  const std::size_t units =
      std::min(static_cast<std::size_t>(std::max(pressUnits, 0)), sendJob.unitCount());
  // The lookup goes first: the key file is then the newest, the one a readback finds.
  return writeConsoleText(context, context.outputFolder + "\\" + std::string(kGmiLookupFileName),
                          lookupText(*lookupHead, sendJob, units)) &&
         writeConsoleText(context, context.outputFolder + "\\" + std::string(kGmiKeysFileName),
                          keys);
}

// A readback may hand in the lookup file. The keys always come from the key file of the same
// folder, which is named with a backslash.
bool readGmiJ0l(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob) {
  std::string keysFile(pressFile);
  if (platform::equalsIgnoreCase(fileNameOf(pressFile), kGmiLookupFileName)) {
    keysFile = std::string(folderOf(pressFile)) + "\\" + std::string(kGmiKeysFileName);
  }
  return readByteRecordFile(context, kGmiJ0lLayout, keysFile, readbackJob);
}

// Returns empty when the template does not parse, which writeGmiXml reports as a corrupt template.
// The root's attributes and its other children are kept, but any Job or InkUnit elements in the
// template are dropped and rebuilt from the job.
std::string gmiXmlText(std::string_view templateText, const jobs::InkKeyJob& sendJob,
                       int pressUnits, int pressKeys) {
  xml::XmlNode document("", "", xml::kDocument);
  if (!parse(templateText, document)) return {};
  const xml::XmlNode& root = *rootElement(document);
  xml::XmlNode out(root.name);
  for (std::size_t a = 0; a < root.attributeCount(); ++a) {
    out.addAttribute(root.attributeAt(a).name, root.attributeAt(a).value);
  }
  for (const xml::XmlNode* child : root.children()) {
    if (child->type == xml::kElement && (child->name == "Job" || child->name == "InkUnit")) {
      continue;
    }
    auto copy = std::make_unique<xml::XmlNode>();
    copy->copyFrom(*child);
    out.appendChild(std::move(copy));
  }
  const std::size_t units =
      std::min(static_cast<std::size_t>(std::max(pressUnits, 0)), sendJob.unitCount());
  // A negative key count gives zero keys, and so an empty Keys text for each unit.
  const int keys = std::max(pressKeys, 0);
  xml::XmlNode* job = out.addChild("Job");
  job->addAttribute("Name", oneLineText(sendJob.name));
  job->addAttribute("Units", std::to_string(units));
  job->addAttribute("Keys", std::to_string(keys));
  for (std::size_t u = 0; u < units; ++u) {
    const std::string& colour = sendJob.separation[u];
    xml::XmlNode* unit = out.addChild("InkUnit");
    unit->addAttribute("Number", std::to_string(u + 1));
    unit->addAttribute("Side", sideOf(sendJob, u));
    unit->addAttribute("Color", oneLineText(colour));
    unit->addAttribute("Ductor", ductorText(jobs::valueAt(sendJob.inkSweep, u)));
    unit->addAttribute("Keys",
                       percentKeys(jobs::valueAt(sendJob.keys, u), keys, isDummyColour(colour)));
  }
  std::string printed = out.print();
  // Drops any text that print puts before the first '<' so the hand-written declaration comes
  // first; output without any '<' would be emptied.
  printed.erase(0, printed.find('<'));
  return std::string(kDeclaration) + printed;
}

bool writeGmiXml(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const std::optional<std::string> templateText =
      loadTemplate(context, templatePath(context.appPath, kGmiXmlTemplate));
  if (!templateText) return false;
  const std::string text =
      gmiXmlText(*templateText, sendJob, context.jobState.pressUnits, context.jobState.pressKeys);
  if (text.empty()) {
    context.log.writeLine(kGmiXmlCorruptTemplateText);
    return false;
  }
  // The file is named after the job, e.g. "RoundTrip.xml" in the output folder.
  return writeConsoleText(context, outputPath(context.outputFolder, "\\", sendJob.name, ".xml"),
                          text);
}

bool readGmiXml(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob) {
  const std::string where(pressFile);
  const int pressKeys = std::max(context.jobState.pressKeys, 0);
  // Missing Side defaults to "front" and missing Ductor to "0". Trailing empty key pieces are
  // dropped before the number check. Keys are clamped to 0..100 and cut to pressKeys, e.g. "25
  // 130" becomes "25.0,100.0".
  const auto read = [&](std::string_view text) {
    xml::XmlNode document("", "", xml::kDocument);
    if (text.size() > kMaxXmlBytes || !parse(text, document)) {
      context.log.writeLine("no xml structure in press file " + where);
      return false;
    }
    // Units are staged in a local job, so a unit that is not understood returns false with
    // readbackJob untouched.
    jobs::InkKeyJob units;
    for (const xml::XmlNode* unit : rootElement(document)->children()) {
      if (unit->type != xml::kElement || unit->name != "InkUnit") continue;
      const std::string side = unit->attributeValue("Side").value_or("front");
      const std::string ductor = unit->attributeValue("Ductor").value_or("0");
      std::vector<std::string> values = keyPieces(unit->attributeValue("Keys").value_or(""));
      while (!values.empty() && values.back().empty()) values.pop_back();
      const bool valuesAreNumbers =
          std::all_of(values.begin(), values.end(), [](const std::string& v) { return isPlainNumber(v); });
      if ((side != "front" && side != "back") || !isPlainNumber(ductor) || !valuesAreNumbers) {
        context.log.writeLine("InkUnit " + unit->attributeValue("Number").value_or("?") +
                              " not understood in press file " + where);
        return false;
      }
      std::string row;
      for (std::size_t k = 0; k < values.size() && k < static_cast<std::size_t>(pressKeys); ++k) {
        if (k > 0) row += ',';
        row += platform::cformat("%.1f", std::clamp(platform::atofC(values[k]), 0.0, 100.0));
      }
      units.appendUnit(side, unit->attributeValue("Color").value_or(""), row,
                       platform::atofC(ductor), "", "", 0.0, true);
    }
    // Only side, separation, keys and ink sweep are carried over into readbackJob.
    for (std::size_t u = 0; u < units.unitCount(); ++u) {
      readbackJob.side.push_back(units.side[u]);
      readbackJob.separation.push_back(units.separation[u]);
      readbackJob.keys.push_back(units.keys[u]);
      readbackJob.inkSweep.push_back(units.inkSweep[u]);
    }
    return true;
  };
  return readPressFile(context, pressFile, readbackJob, read, kMaxXmlBytes + 1);
}

}  // namespace kestavo::formats
