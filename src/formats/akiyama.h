// "Akyiama (*.acc)": the sectioned job file of formats/unit_sections.h after the
// console's template "akiyamatemplate.acc", named "<ACC_STATIC_NAME_STRING>.acc" when
// ACC_STATIC_NAME is on (the console loads one file), "<job name>.acc" otherwise. Units
// are "[Unit<n>]" sections that carry the console's colour code ("Code=01" black .. "04"
// yellow, "05" to "08" for the spot colours "s1" to "s4", "05" any other) beside the
// colour name; "Keys=" holds one percent per key with one decimal, each followed by ","
// ("7.5,45.0,"). After writing, the screen-control program, when in use, is told of the new file.
#ifndef KESTAVO_FORMATS_AKIYAMA_H_
#define KESTAVO_FORMATS_AKIYAMA_H_

#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "formats/job_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kAkiyamaTemplate = "akiyamatemplate.acc";
extern const UnitSectionLayout kAkiyamaLayout;

std::string akiyamaPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool writeAkiyama(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readAkiyama(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_AKIYAMA_H_
