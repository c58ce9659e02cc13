/*
 * Builds the XML job file from a template and reads such files back. kbaXmlSettings takes the
 * template name and console type from the press connection settings. writeKbaXml loads the
 * template and has kbaXmlUnits render one Unit element per press unit, with broken keys forced
 * shut. kbaXmlText fills both placeholders, and the result goes to the output folder or its repro
 * sub-folder, followed by a screen-control notice. The reader parses the file, collects every Unit
 * under the first Units element, and appends them to the readback job, taking colours and sides
 * from the colour source when there is one.
 */
#include "formats/kba_xml.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "config/press_settings_paths.h"
#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/line_text.h"
#include "formats/mitsubishi.h"
#include "formats/output_files.h"
#include "formats/plain_numbers.h"
#include "formats/press_file_reading.h"
#include "formats/key_texts.h"
#include "formats/split_trimmed.h"
#include "formats/template_files.h"
#include "jobs/sibling_notifications.h"
#include "platform/read_limits.h"
#include "platform/text.h"
#include "xml/xml_node.h"

namespace kestavo::formats {
namespace {

// The template must contain these exact spellings; another form, such as "<Units></Units>", is not
// found.
constexpr std::string_view kJobNamePlace = "<JobName></JobName>";
constexpr std::string_view kUnitsPlace = "<Units/>";

// First flattens the text to one line, then replaces the five XML special characters with
// entities: "A&B" becomes "A&amp;B".
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : oneLineText(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool isEmptyUnit(std::string_view colour) {
  const std::string trimmed = platform::trim(colour);
  return trimmed.empty() || isDummyColour(trimmed);
}

// Succeeds only when the load returns true and the parser also reports no error through its
// options.
bool parsed(xml::XmlNode& document, std::string_view text) {
  xml::XmlParseOptions options;
  return document.load(text, options) && !options.errorOccurred;
}

}  // namespace

// Each failed step (no file, unparsable XML, no Kestavo element) returns the defaults instead of
// failing the write.
KbaXmlSettings kbaXmlSettings(const ConversionContext& context) {
  KbaXmlSettings settings;
  const std::optional<std::string> text =
      context.files->readWholeFile(
          config::pressSettingsPaths(context.appDataPath).pressConnectionXml,
          platform::kSettingsFileLimit);
  if (!text) return settings;
  xml::XmlNode document("", "", xml::kDocument);
  if (!parsed(document, *text)) return settings;
  const xml::XmlNode* kestavo = document.findDescendant("Kestavo");
  if (kestavo == nullptr) return settings;
  // A blank KBATemplate keeps the default name; otherwise withExtension supplies ".xml" where it
  // is needed.
  if (const xml::XmlNode* name = kestavo->findDescendant("KBATemplate");
      name != nullptr && !platform::trim(name->value).empty()) {
    settings.templateName = withExtension(platform::trim(name->value), ".xml");
  }
  if (const xml::XmlNode* type = kestavo->findDescendant("KBAConsoleType")) {
    // Only the exact value "joblist.xml" selects the repro sub-folder.
    settings.reproFolder = type->value == "joblist.xml";
  }
  return settings;
}

std::string kbaXmlUnits(const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys,
                        std::string_view colourTable, const std::vector<std::string>& brokenKeys) {
  std::string units = "<Units>\r\n";
  int spotCounter = 0;
  // Writes pressUnits units whatever the job's size. Units past the job have no colour, so they
  // come out empty.
  for (int u = 0; u < pressUnits; ++u) {
    const std::size_t index = static_cast<std::size_t>(u);
    const jobs::UnitInk unit = sendJob.unit(index);
    const std::string colour = platform::trim(unit.separation.value_or(""));
    const bool empty = isEmptyUnit(colour);
    // An empty unit gets code 0, ductor 0, an empty Color attribute and all-zero keys.
    const int code = empty ? 0 : kbaColourCode(colour, colourTable, spotCounter);
    // A negative sweep is clamped to 0. "%.0f" then rounds, so 20.6 is written as "21".
    const double sweep = empty ? 0.0 : std::max(unit.inkSweep.value_or(0.0), 0.0);
    units += platform::cformat("  <Unit Number=\"%d\" Color=\"", u + 1) +
             (empty ? std::string() : escaped(colour)) +
             platform::cformat("\" ColorCode=\"%d\" Side=\"%s\" Ductor=\"%.0f\">\r\n", code,
                               unit.side.value_or("front") == "back" ? "Back" : "Front", sweep);
    const std::vector<std::string> values =
        empty ? std::vector<std::string>{} : keyPieces(leftTrimmedKeyText(unit.keys.value_or("")));
    // One flag per press key. brokenKeys[index] lists this unit's 1-based key numbers, and numbers
    // outside 1..pressKeys are ignored.
    std::vector<bool> unused(static_cast<std::size_t>(std::max(pressKeys, 0)), false);
    if (index < brokenKeys.size()) {
      for (const std::string& piece : splitTrimmed(brokenKeys[index], ",")) {
        const int number = platform::atoiC(piece);
        if (number >= 1 && number <= pressKeys) unused[static_cast<std::size_t>(number - 1)] = true;
      }
    }
    units += "    <InkKeys>";
    for (std::size_t k = 0; k < unused.size(); ++k) {
      // A key is written as 0 when it is broken, past the job's values or empty. Otherwise its
      // value, clamped to 0..1, is formatted by kbaXmlKeyText.
      const bool open = !unused[k] && k < values.size() && !values[k].empty();
      units += kbaXmlKeyText(open ? std::clamp(platform::atofC(values[k]), 0.0, 1.0) : 0.0);
    }
    units += "</InkKeys>\r\n  </Unit>\r\n";
  }
  units += "</Units>";
  return units;
}

std::optional<std::string> kbaXmlText(std::string_view templateText, std::string_view jobName,
                                      std::string_view units) {
  std::string text(templateText);
  // The job name is filled first, then the units, and each at its first occurrence only. The units
  // text goes in unescaped because it is already XML.
  const std::size_t name = text.find(kJobNamePlace);
  if (name == std::string::npos) return std::nullopt;
  text.replace(name, kJobNamePlace.size(), "<JobName>" + escaped(jobName) + "</JobName>");
  const std::size_t place = text.find(kUnitsPlace);
  if (place == std::string::npos) return std::nullopt;
  text.replace(place, kUnitsPlace.size(), units);
  return text;
}

bool writeKbaXml(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const KbaXmlSettings settings = kbaXmlSettings(context);
  const std::optional<std::string> templateText =
      loadTemplate(context, templatePath(context.appPath, settings.templateName));
  if (!templateText) return false;
  // A negative unit count yields no units.
  const int pressUnits = std::max(context.jobState.pressUnits, 0);
  const std::optional<std::string> text = kbaXmlText(
      *templateText, context.jobState.jobName,
      kbaXmlUnits(sendJob, pressUnits, context.jobState.pressKeys,
                  context.pressPaths.colorsNumbering, readBrokenKeys(context, pressUnits)));
  if (!text) {
    context.log.writeLine("template without <JobName></JobName> and <Units/>: " +
                          settings.templateName);
    return false;
  }
  std::string folder = context.outputFolder;
  if (settings.reproFolder) {
    folder += "\\repro";
    context.files->makeDirectory(folder);
  }
  if (!writeConsoleText(context, outputPath(folder, "\\", sendJob.name, ".xml"), *text,
                        kCouldNotCreateFileText)) {
    return false;
  }
  const config::Configuration& configuration = context.configuration;
  // The notice follows a successful write and uses the job name as the stem.
  if (configuration.PELLAM_CONTROL || configuration.PELLAM_CONTROL_V1) {
    jobs::notifyScreenControl(configuration.PATH_PELLAM_COMMANDSDIR, sendJob.name, "Transfer",
                              context.clock);
  }
  return true;
}

bool readKbaXml(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob) {
  return readPressFile(context, pressFile, readbackJob, [&](std::string_view text) {
    xml::XmlNode document("", "", xml::kDocument);
    if (!parsed(document, text)) {
      context.log.writeLine("press file is not XML: " + std::string(pressFile));
      return false;
    }
    const xml::XmlNode* units = document.findDescendant("Units");
    if (units == nullptr) {
      context.log.writeLine("no units in press file " + std::string(pressFile));
      return false;
    }
    // A negative press key count keeps no key columns.
    const std::size_t keyCount = static_cast<std::size_t>(std::max(context.jobState.pressKeys, 0));
    jobs::InkKeyJob read;
    // Only direct children named Unit count. Each needs an InkKeys child and a plain-number
    // Ductor, or the whole file is rejected.
    for (const xml::XmlNode* unit : units->children()) {
      if (unit->name != "Unit") continue;
      const xml::XmlNode* keys = unit->findChild("InkKeys");
      const std::string ductor = unit->attributeValue("Ductor").value_or("");
      if (keys == nullptr || !isPlainNumber(ductor)) {
        context.log.writeLine("damaged unit in press file " + std::string(pressFile));
        return false;
      }
      std::istringstream words(keys->value);
      std::string row;
      std::size_t count = 0;
      // Reads at most keyCount words, and words past that are not checked. Each kept word is
      // joined by commas: with keyCount 2, "0 25 50 " gives "0,25".
      for (std::string word; words >> word && count < keyCount; ++count) {
        if (!isPlainNumber(word)) {
          context.log.writeLine("damaged key row in press file " + std::string(pressFile));
          return false;
        }
        if (!row.empty()) row += ',';
        row += word;
      }
      read.separation.push_back(unit->attributeValue("Color").value_or(""));
      // "Back" maps to "back"; any other value maps to "front".
      read.side.push_back(unit->attributeValue("Side").value_or("") == "Back" ? "back" : "front");
      read.keys.push_back(std::move(row));
      read.inkSweep.push_back(platform::atofC(ductor));
    }
    // Units are gathered in `read` first, so a damaged unit returns before anything is appended to
    // readbackJob.
    const jobs::InkKeyJob* source = context.colourSource();
    for (std::size_t u = 0; u < read.keys.size(); ++u) {
      if (source != nullptr) {
        readbackJob.separation.push_back(jobs::valueAt(source->separation, u));
        readbackJob.side.push_back(u < source->side.size() ? source->side[u] : "front");
      } else {
        readbackJob.separation.push_back(read.separation[u]);
        readbackJob.side.push_back(read.side[u]);
      }
      readbackJob.keys.push_back(read.keys[u]);
      readbackJob.inkSweep.push_back(read.inkSweep[u]);
    }
    return true;
  });
}

}  // namespace kestavo::formats
