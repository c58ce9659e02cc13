// "Harris REC2(*.00Y)" and "Harris REC2(*.00X)": the section layout of unit_sections.h,
// one "[Tower01]".. section per unit, from the templates "harrisrec2template.00Y" and
// "harrisrec2template.00X"; key texts "%d," of the standard byte rule (0.004 gives 1,
// 0.997 gives 100, 1.0 gives 99), unused keys "0,". The two differ in extension and
// template only. Both are read by the ordinary readback when the console's file
// arrives; the 00Y file is read at once when a synchronize command comes
// (readHarrisPressData).
#ifndef KESTAVO_FORMATS_HARRIS_REC2_H_
#define KESTAVO_FORMATS_HARRIS_REC2_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/unit_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

extern const SectionFileFormat kHarris00Y;
extern const SectionFileFormat kHarris00X;

bool writeHarris00Y(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readHarris00Y(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob);
bool writeHarris00X(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readHarris00X(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob);

// The cycle's Harris readback: the newest "*.00Y" file of the context's input folder,
// read into `readbackJob`. Answers whether units were read; no file is logged.
bool readHarrisPressData(const ConversionContext& context, jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_HARRIS_REC2_H_
