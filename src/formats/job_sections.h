// The sectioned text layout that several consoles share for their job files: an
// optional head taken from the console's template, a "[Job]" section, then one section
// per printing unit. Each line is "Entry=value" and ends in CR LF:
//
//   <template text, its own [Job] and unit sections left out>
//   [Job]
//   Name=<job name>
//   Units=<units written>
//   Keys=<keys per unit>
//   [<unit section><n>]        n counts from 1
//   Side=front|back
//   Colour=<colour name>
//   Code=<two-digit colour code>   only for consoles that identify colours by code
//   Ductor=<ductor, whole>
//   <keys entry>=<key texts, one per key as the family formats them>
//   <extra entry>=<a second key row>  only for consoles that keep one
//
// A unit whose colour is the dummy marker gets the family's neutral row: every key
// closed. Keys beyond the job's values up to the press's key count are the family's
// unused-key text.
//
// The reader takes every "[<unit section><n>]" section it finds in order, whatever other
// sections and entries the console adds, and reads the keys entry back as percent.
#ifndef KESTAVO_FORMATS_JOB_SECTIONS_H_
#define KESTAVO_FORMATS_JOB_SECTIONS_H_

#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "formats/template_files.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

using KeyTextFormatter = std::string (*)(double fraction);

// What tells one family's sectioned file apart from another's.
struct UnitSectionLayout {
  std::string_view unitSection;  // "Unit" gives "[Unit1]"
  std::string_view keysEntry;    // the entry that carries the key row
  KeyTextFormatter keyText;      // one key, with the separator the family puts after it
  // What a key the job does not give is written as; empty: keyText(0).
  std::string_view unusedKeyText{};
  // Whether a unit carries its two-digit colour code ("Code=") as well.
  bool colourCode = false;
  bool numberedSpotColours = false;
  // A second key row some consoles keep beside the first, and how it prints a key.
  std::string_view extraEntry{};
  KeyTextFormatter extraKeyText = nullptr;
  std::string_view extraSeparator = ";";
};

// The whole text for the first `pressUnits` units of `sendJob`, each with `pressKeys`
// keys, after `head` (the template's text, of which "[Job]" and unit sections are left
// out so that a console's own last file can serve as template).
std::string unitSectionText(const UnitSectionLayout& layout, std::string_view head,
                            std::string_view jobName, const jobs::InkKeyJob& sendJob,
                            int pressUnits, int pressKeys);

// Appends the units of `text` to `readbackJob` (colour, side, key row in percent with one
// decimal, at most `pressKeys` keys, ductor). Answers false, appending nothing, when a
// unit's side, ductor or key values are not what the layout holds; the reason is in
// `why`.
bool readUnitSectionText(const UnitSectionLayout& layout, std::string_view text, int pressKeys,
                         jobs::InkKeyJob& readbackJob, std::string& why);

// Reads the press file with the above, logging why a file gave nothing.
bool readUnitSectionFile(const ConversionContext& context, const UnitSectionLayout& layout,
                         std::string_view pressFile, jobs::InkKeyJob& readbackJob);

// Writes the file for the press of the context to `path`, after the template at
// `templatePath` (none when empty); false, with a log line (`texts` for the template),
// when the template is missing or empty or the file could not be written.
bool writeUnitSectionFile(const ConversionContext& context, const UnitSectionLayout& layout,
                          std::string_view templatePath, const TemplateFailureTexts& texts,
                          std::string_view path, const jobs::InkKeyJob& sendJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_JOB_SECTIONS_H_
