// Lookups in Solvane's JDF job documents: the side partitions of the ink-zone profile,
// the separation partitions below each side and the print conditions that go with
// them. Shared by every reader of job, current-job and current-keys documents.
#ifndef KESTAVO_JOBS_JDF_DOCUMENT_H_
#define KESTAVO_JOBS_JDF_DOCUMENT_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_node.h"

namespace kestavo::jobs {

// The document's root element, or null when the text is not a well-formed document.
std::unique_ptr<xml::XmlNode> parseJdf(std::string_view text);

// An attribute's value; empty text when the attribute is absent.
std::string attributeText(const xml::XmlNode& node, std::string_view attributeName);

// Trailing white space removed.
std::string rightTrimmed(std::string_view text);

// The element children of a node, in document order (comments and CDATA left out).
std::vector<xml::XmlNode*> elementChildren(const xml::XmlNode& node);

// The side partitions: the elements beside the first InkZoneProfile whose Side is
// `wantedSide` ("Front" or "Back"). Empty when there is no such partition.
std::vector<xml::XmlNode*> sidePartitions(const xml::XmlNode& root, std::string_view wantedSide);

// One side partition with what belongs to it.
struct JdfSide {
  std::string side;                                  // lower case: "front", "back"
  std::optional<bool> transfer;                      // none when Transfer is empty
  const xml::XmlNode* printCondition = nullptr;      // PrintCondition with this Side
  std::optional<std::vector<xml::XmlNode*>> separations;  // none without ZoneSettingsX
};

JdfSide readJdfSide(const xml::XmlNode& root, const xml::XmlNode& sidePartition);

// The PrintCondition of a separation below its side's PrintCondition, or null.
const xml::XmlNode* separationPrintCondition(const xml::XmlNode* sidePrintCondition,
                                             std::string_view separation);

// TargetDensityPerUnit and mr:InkSweep as numbers: 0 when empty, not a number, or not
// finite ("nan", "inf", "1e999"); `nonFinite`, when given, says whether it was the last.
double numberAttribute(const xml::XmlNode& node, std::string_view attributeName,
                       bool* nonFinite = nullptr);

// A zone settings text (values separated by blanks or commas) with every value that
// reads as a number that is not finite ("nan", "inf", "-INF", "1e999") replaced by "0";
// everything else, separators included, stays as it is. `replaced` counts the values.
std::string finiteZoneSettings(std::string_view zoneSettings, int& replaced);

// Whether a unit is to be updated: false only for an UpdateUnit that reads "false"
// once trailing blanks are gone and letters are lower-cased.
bool updateFlag(std::string_view updateUnit);

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_JDF_DOCUMENT_H_
