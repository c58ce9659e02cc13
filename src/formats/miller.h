// "Miller": the sectioned job file of formats/unit_sections.h after the console's
// template "millertemplate.dat", named "<job name>.dat". Units are "[Unit<n>]"
// sections; "Keys=" holds one whole percent per key, each followed by "," ("8,45,100,").
// An empty template is told as "emoty template", the console software's own text.
#ifndef KESTAVO_FORMATS_MILLER_H_
#define KESTAVO_FORMATS_MILLER_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/job_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kMillerTemplate = "millertemplate.dat";
extern const UnitSectionLayout kMillerLayout;

bool writeMiller(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readMiller(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_MILLER_H_
