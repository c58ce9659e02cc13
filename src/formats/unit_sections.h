// The text layout that the text console families without a layout of their own share
// ("Goss(*.DAT)", "Goss(*.FDW)", "Eltromat(*.elt)", "Eltromat(*.db)", "Harris
// REC2(*.00Y)", "Harris REC2(*.00X)"): the family's template as the file head, then one
// section per printing unit and a closing marker. Lines end in CR LF.
//
//   <template lines; a line "JobName=", "Units=" or "Keys=" gets its value>
//   [Unit01]              the section name of the family, numbered from 1
//   Color=Cyan            empty for a unit without colour
//   [ColorCode=3]         only for families with a colour-number line
//   Side=Front            or Back
//   Ductor=20             the sweep, whole
//   Keys=<key row>        the family's key texts, one per press key
// (the line keys "Color=" ... are the family's own; these are the defaults)
//   ...
//   [End]
//
// The key row is built by the family's key-text member; keys listed as broken in
// "brokenkeys.txt", keys the job does not give and every key of a unit without colour
// get the family's unused-key text.
#ifndef KESTAVO_FORMATS_UNIT_SECTIONS_H_
#define KESTAVO_FORMATS_UNIT_SECTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "formats/conversion_context.h"
#include "formats/template_files.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kSectionFileEnd = "[End]";

struct SectionFileFormat {
  std::string_view extension{};  // with its dot
  std::string_view templateName{};
  TemplatePlace templatePlace = TemplatePlace::kBesideFolder;
  TemplateFailureTexts templateTexts{};
  // printf pattern of a unit's section name, given the unit number from 1.
  const char* unitSection = "[Unit%02d]";
  // One key's text, separator included.
  std::string (*keyText)(double fraction) = nullptr;
  std::string_view unusedKeyText{};
  // The line keys of a section, each with its separator.
  std::string_view colourKey = "Color=";
  std::string_view sideKey = "Side=";
  std::string_view ductorKey = "Ductor=";
  std::string_view keysKey = "Keys=";
  // When set, a line with the colour's number in the "COLORS NUMBERING" table follows
  // the colour line (the KBA colour lookup; 0 for an empty unit).
  std::string_view colourCodeKey{};
};

// One unit's key row: `keyCount` key texts of `keys` (comma form), unused where a key is
// missing or listed in `unusedKeys` (key numbers from 1, separated by ",").
std::string sectionKeyRow(const SectionFileFormat& format, std::string_view keys,
                          std::string_view unusedKeys, int keyCount);

// The whole text for `sendJob` on `pressUnits` units of `pressKeys` keys.
std::string sectionFileText(const SectionFileFormat& format, std::string_view templateText,
                            std::string_view jobName, const jobs::InkKeyJob& sendJob,
                            int pressUnits, int pressKeys,
                            const std::vector<std::string>& brokenKeys,
                            std::string_view colourCodeTable = {});

// "<outputFolder>//<job name><extension>".
std::string sectionFilePath(const ConversionContext& context, const SectionFileFormat& format,
                            const jobs::InkKeyJob& sendJob);

// Loads the template from where the family keeps it and writes the file; false, with a
// log line, when the template is missing or empty or the file could not be written.
bool writeSectionFile(const ConversionContext& context, const SectionFileFormat& format,
                      const jobs::InkKeyJob& sendJob);

// Appends every unit section of the text in order (colour and side from Solvane's
// current job when there is one, else from the section), the key row as the percent
// values of its texts joined by "," (at most `pressKeys`) and the ductor. A text without
// unit sections, or with a section whose key row holds anything but numbers, reads
// nothing; answers whether the text held sections.
bool readSectionText(const ConversionContext& context, const SectionFileFormat& format,
                     std::string_view text, jobs::InkKeyJob& readbackJob);

// Opens `pressFile` and reads it as above, with a log line when nothing came of it.
bool readSectionFile(const ConversionContext& context, const SectionFileFormat& format,
                     std::string_view pressFile, jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_UNIT_SECTIONS_H_
