// "MGF(*.mgf)": the sectioned job file of formats/unit_sections.h after the console's
// template "monigraftemplate.mgf", always named "transfer.mgf": the console loads that
// one file. Units are "[Inkunit<n>]" sections; "Zones=" holds one percent per key with
// one decimal, each followed by "," ("7.5,45.0,100.0,").
#ifndef KESTAVO_FORMATS_MGF_H_
#define KESTAVO_FORMATS_MGF_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/job_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kMgfTemplate = "monigraftemplate.mgf";
inline constexpr std::string_view kMgfFileName = "transfer.mgf";
extern const UnitSectionLayout kMgfLayout;

bool writeMgf(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readMgf(const ConversionContext& context, std::string_view pressFile,
             jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_MGF_H_
