// "Sakurai (*.sc3)": the sectioned job file of formats/unit_sections.h after the
// console's template "sakuraitemplate.sc3", named "<job name>.sc3". Units are
// "[Unit<n>]" sections; "Keys=" holds one five-character percent per key with one
// decimal, each followed by "," ("007.5,045.0,100.0,"); a key the job does not give,
// and every key of a dummy unit, is "000.0,".
#ifndef KESTAVO_FORMATS_SAKURAI_H_
#define KESTAVO_FORMATS_SAKURAI_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/job_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kSakuraiTemplate = "sakuraitemplate.sc3";
extern const UnitSectionLayout kSakuraiLayout;

bool writeSakurai(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readSakurai(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_SAKURAI_H_
