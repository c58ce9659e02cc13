// "Eltromat(*.elt)" and "Eltromat(*.db)": the section layout of unit_sections.h with the
// line keys of the Eltromat consoles, one "[Druckwerk01]".. section per unit:
//
//   ColorName : Cyan
//   ColorCodeIndex : 1        the colour's number in "COLORS NUMBERING", 0 for none
//   Side : Front
//   Ductor : 20
//   StepValue : <key row>
//
// ELT: template "eltromattemplate.elt" directly below "Templates" of the program folder,
// keys "0%1.f " / "%2.f " / "%3.f " (at least two digits, a blank after each), unused
// keys "00 ".
// DB: template "eltromattemplate.db" beside the program folder, keys "%.0f, ", unused
// keys "0, ".
// Both print the plain rounded percent (key_texts.h): 100 % as 100, 0.4 % as 0.
#ifndef KESTAVO_FORMATS_ELTROMAT_SECTIONS_H_
#define KESTAVO_FORMATS_ELTROMAT_SECTIONS_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/unit_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr char kEltromatEltTemplateName[] = "eltromattemplate.elt";
inline constexpr char kEltromatDbTemplateName[] = "eltromattemplate.db";

extern const SectionFileFormat kEltromatElt;
extern const SectionFileFormat kEltromatDb;

bool writeEltromatElt(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readEltromatElt(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob);
bool writeEltromatDb(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readEltromatDb(const ConversionContext& context, std::string_view pressFile,
                    jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_ELTROMAT_SECTIONS_H_
