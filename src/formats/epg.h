// The EPG consoles. Both use the sectioned job file of formats/unit_sections.h with
// "[Unit<n>]" sections and "Keys=" holding one percent per key with one decimal, each
// followed by "," ("7.5,45.0,100.0,").
//
// "Epg(*.epg)": without a template, named "<job name>.EPG", and beside it the trigger
// file "Trig_n.epg" that holds the job file's name: the console loads a new job when
// the trigger appears. (The console's own answer is requested by the command cycle
// with the trigger "Trig_c".)
// "Epg(*.Job)": after the console's template "epgtemplate.job", named "<job name>.Job";
// a template that cannot be opened is told as "could not open template".
#ifndef KESTAVO_FORMATS_EPG_H_
#define KESTAVO_FORMATS_EPG_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/job_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kEpgJobTemplate = "epgtemplate.job";
inline constexpr std::string_view kEpgNewJobTrigger = "Trig_n.epg";
extern const UnitSectionLayout kEpgLayout;

bool writeEpg(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readEpg(const ConversionContext& context, std::string_view pressFile,
             jobs::InkKeyJob& readbackJob);

bool writeEpgJob(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readEpgJob(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_EPG_H_
