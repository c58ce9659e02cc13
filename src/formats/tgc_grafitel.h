// "Tgc Grafitel(*.$$$)": the binary record file of formats/byte_records.h after the
// console's template "tgcgrafiteltemplate.$$$", named "<job name>.$$$". Key bytes are
// whole percent from the opening printed at full precision ("%f"; 100 % gives 99); the
// colour code gives every spot colour "05"; a dummy unit's keys are 0.
#ifndef KESTAVO_FORMATS_TGC_GRAFITEL_H_
#define KESTAVO_FORMATS_TGC_GRAFITEL_H_

#include <string_view>

#include "formats/byte_records.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kTgcGrafitelTemplate = "tgcgrafiteltemplate.$$$";
extern const ByteRecordLayout kTgcGrafitelLayout;

bool writeTgcGrafitel(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readTgcGrafitel(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_TGC_GRAFITEL_H_
