// "Boma DWD(*.dwd)": the binary record file of formats/byte_records.h after the
// console's template "bomatemplate.dwd", named "transfer.DWD" when COL_GRO_STATIC_NAME
// is on (the console then rewrites that one file, where the command cycle looks for
// it), "<job name>.DWD" otherwise. Key bytes are whole percent from the opening printed
// at full precision ("%f"; 100 % gives 99); a dummy unit's keys are 0.
#ifndef KESTAVO_FORMATS_BOMA_H_
#define KESTAVO_FORMATS_BOMA_H_

#include <string>
#include <string_view>

#include "formats/byte_records.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kBomaTemplate = "bomatemplate.dwd";
extern const ByteRecordLayout kBomaLayout;

std::string bomaPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool writeBoma(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readBoma(const ConversionContext& context, std::string_view pressFile,
              jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_BOMA_H_
