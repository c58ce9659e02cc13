// "AP Maschinen(*.iap)": the sectioned job file of formats/unit_sections.h without a
// template, named "<job name>.IAP". Units are "[Farbwerk<n>]" sections; "Zonen=" holds
// one three-digit whole percent per key, each followed by "," ("000,007,045,100,").
#ifndef KESTAVO_FORMATS_AP_MASCHINEN_H_
#define KESTAVO_FORMATS_AP_MASCHINEN_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/job_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

extern const UnitSectionLayout kApMaschinenLayout;

bool writeApMaschinen(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readApMaschinen(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_AP_MASCHINEN_H_
