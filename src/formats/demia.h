// "Demia (*.dma)": the binary record file of formats/byte_records.h after the console's
// template "demiatemplate.dma", named "<DMA_STATIC_NAME_STRING>.dma" when
// DMA_STATIC_NAME is on, "<job name>.dma" otherwise. Key bytes are whole percent as
// the standard key-row rule makes them (100 % gives 99, above 0 up to 1 % gives 1); the
// colour code counts "s1" to "s4" as "05" to "08"; a dummy unit's keys are 0.
#ifndef KESTAVO_FORMATS_DEMIA_H_
#define KESTAVO_FORMATS_DEMIA_H_

#include <string>
#include <string_view>

#include "formats/byte_records.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kDemiaTemplate = "demiatemplate.dma";
extern const ByteRecordLayout kDemiaLayout;

std::string demiaPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool writeDemia(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readDemia(const ConversionContext& context, std::string_view pressFile,
               jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_DEMIA_H_
