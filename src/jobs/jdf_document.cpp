/*
 * Parses a JDF job text into an XML tree and provides the lookups its readers share: attribute
 * text that is empty when absent, element-only children, the partitions beside a side's first
 * InkZoneProfile, and the print conditions of sides and separations. readJdfSide ties these
 * together: given one partition from sidePartitions, it finds the document-wide PrintCondition
 * with the same Side text, and takes the separations as the siblings of the first InkZoneProfile
 * below the partition found by its ZoneSettingsX attribute. The numeric helpers turn non-finite
 * values into 0 and report each one they replace.
 */
#include "jobs/jdf_document.h"

#include <cctype>
#include <cmath>

#include "platform/text.h"

namespace kestavo::jobs {

std::unique_ptr<xml::XmlNode> parseJdf(std::string_view text) {
  // Options of our own, so that one bad document does not leave its error in the
  // process-wide defaults.
  xml::XmlParseOptions options;
  // Solvane writes plain XML, where a backslash is an ordinary character: preview file
  // names are Windows paths and must keep their separators.
  options.escapeChar = '\0';
  auto root = std::make_unique<xml::XmlNode>();
  // Any of three outcomes yields null: load reports failure, the parser flags an error in the
  // local options, or no root element was named (for example, empty text).
  if (!root->load(text, options) || options.errorOccurred || root->name.empty()) return nullptr;
  return root;
}

std::string attributeText(const xml::XmlNode& node, std::string_view attributeName) {
  // An absent attribute and one whose value is empty both come back as "", so callers cannot tell
  // them apart.
  return node.attributeValue(attributeName).value_or(std::string());
}

std::string rightTrimmed(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(0, end));
}

std::vector<xml::XmlNode*> elementChildren(const xml::XmlNode& node) {
  std::vector<xml::XmlNode*> elements;
  for (xml::XmlNode* child : node.children()) {
    if (child->type == xml::kElement) elements.push_back(child);
  }
  return elements;
}

std::vector<xml::XmlNode*> sidePartitions(const xml::XmlNode& root, std::string_view wantedSide) {
  const xml::XmlNode* first =
      root.findDescendantWithAttribute("InkZoneProfile", "Side", wantedSide);
  // A match that is the root itself has no parent, and gives no partitions.
  if (first == nullptr || first->parent == nullptr) return {};
  // The result includes the matched profile itself and every other element child of its parent,
  // whatever their Side.
  return elementChildren(*first->parent);
}

JdfSide readJdfSide(const xml::XmlNode& root, const xml::XmlNode& sidePartition) {
  JdfSide side;
  const std::string sideValue = attributeText(sidePartition, "Side");
  // The lookup uses the Side text exactly as written and searches the whole document, so it must
  // run before the value is lower-cased below.
  side.printCondition = root.findDescendantWithAttribute("PrintCondition", "Side", sideValue);
  side.side = platform::toLower(sideValue);
  const std::string transfer = attributeText(sidePartition, "Transfer");
  // Case is ignored, so "TRUE" gives true and any other text, such as "yes", gives false. An empty
  // Transfer leaves the optional unset.
  if (!transfer.empty()) side.transfer = platform::toLower(transfer) == "true";
  const xml::XmlNode* firstSeparation =
      sidePartition.findDescendantWithAttribute("InkZoneProfile", "ZoneSettingsX");
  if (firstSeparation != nullptr && firstSeparation->parent != nullptr) {
    side.separations = elementChildren(*firstSeparation->parent);
  }
  return side;
}

const xml::XmlNode* separationPrintCondition(const xml::XmlNode* sidePrintCondition,
                                             std::string_view separation) {
  // A side without a PrintCondition passes its null straight through.
  if (sidePrintCondition == nullptr) return nullptr;
  return sidePrintCondition->findDescendantWithAttribute("PrintCondition", "Separation",
                                                         separation);
}

double numberAttribute(const xml::XmlNode& node, std::string_view attributeName,
                       bool* nonFinite) {
  const double value = platform::atofC(attributeText(node, attributeName));
  const bool finite = std::isfinite(value);
  if (nonFinite != nullptr) *nonFinite = !finite;
  // For example, "1e999" overflows to infinity, so the result is 0 and *nonFinite is set to true.
  return finite ? value : 0.0;
}

// `replaced` is only incremented, never reset, so the caller must initialise it and can total
// several calls. Example: "1, nan,2" gives "1, 0,2" and adds 1.
std::string finiteZoneSettings(std::string_view zoneSettings, int& replaced) {
  const auto isSeparator = [](char c) {
    return c == ',' || std::isspace(static_cast<unsigned char>(c));
  };
  std::string finite;
  finite.reserve(zoneSettings.size());
  std::size_t at = 0;
  while (at < zoneSettings.size()) {
    if (isSeparator(zoneSettings[at])) {
      // Separators are copied one character at a time, so runs like ", " keep their exact spacing.
      finite += zoneSettings[at++];
      continue;
    }
    std::size_t end = at;
    while (end < zoneSettings.size() && !isSeparator(zoneSettings[end])) ++end;
    const std::string_view value = zoneSettings.substr(at, end - at);
    // Text that does not read as a number at all is kept unchanged; only values that parse to
    // infinity or NaN are replaced.
    if (std::isfinite(platform::atofC(value))) {
      finite += value;
    } else {
      finite += '0';
      ++replaced;
    }
    at = end;
  }
  return finite;
}

bool updateFlag(std::string_view updateUnit) {
  // "False  " gives false, while " false" (leading blank) and the empty string both give true.
  return platform::toLower(rightTrimmed(updateUnit)) != "false";
}

}  // namespace kestavo::jobs
