// "Shinohara (.sid)": the binary record file of formats/byte_records.h after the
// console's template "shinoharatemplate.sid", named "<job name>.sid". Key bytes are the
// opening rounded to whole percent ("%2.0f"; 100 % gives 99); a dummy unit's keys are 0.
#ifndef KESTAVO_FORMATS_SHINOHARA_H_
#define KESTAVO_FORMATS_SHINOHARA_H_

#include <string_view>

#include "formats/byte_records.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kShinoharaTemplate = "shinoharatemplate.sid";
extern const ByteRecordLayout kShinoharaLayout;

bool writeShinohara(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readShinohara(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_SHINOHARA_H_
