// "Imer (*.ddf)": the sectioned job file of formats/unit_sections.h without a template,
// named "<job name>_<local time %Y%m%d_%H%M%S>.ddf", so that every send is a new file
// the console queues. Units are "[Unit<n>]" sections; "Keys=" holds one percent per key
// with one decimal, each followed by "," ("7.5,45.0,"). The console reads these files
// only: nothing is read back.
#ifndef KESTAVO_FORMATS_IMER_H_
#define KESTAVO_FORMATS_IMER_H_

#include <string>

#include "formats/conversion_context.h"
#include "formats/job_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

extern const UnitSectionLayout kImerLayout;

std::string imerPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool writeImer(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_IMER_H_
