// "Manugraf (*.ink)": the sectioned job file of formats/unit_sections.h without a
// template, named "<job name>.INK" in the sub-folder of the output folder named by the
// machine number (MACHINE_NO; directly in the output folder when it is 0). Units are
// "[Unit<n>]" sections with two key rows: "Keys=" one percent per key with one decimal,
// each followed by "," ("7.5,45.0,"), which the reader reads, and "Zones=" the same
// keys in whole percent separated by ";" ("8;45"), which older console software reads.
#ifndef KESTAVO_FORMATS_MANUGRAF_H_
#define KESTAVO_FORMATS_MANUGRAF_H_

#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "formats/job_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

extern const UnitSectionLayout kManugrafLayout;

// "<output folder>\<machine number>\<job name>.INK", or without the number's folder.
std::string manugrafPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Makes the machine number's folder when it is missing.
bool writeManugraf(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readManugraf(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_MANUGRAF_H_
