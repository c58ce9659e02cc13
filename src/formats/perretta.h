// The Perretta consoles. Both use the binary record file of formats/byte_records.h.
//
// "Perretta(*.fs2200)": after the console's template "perrettatemplate.fs2200", named
// "<job name>.fs2200" ("transfer_.fs2200" for a job without a name, "transfer.fs2200"
// when COL_GRO_STATIC_NAME is on: the console then rewrites that one file). Key bytes are
// on the console's own scale: p = ((v x 100 - 9) x 0.9780219780219781 + 6) x the unit's
// factor (UNIT_FACTOR, "<unit>:<factor>;", 1 when not listed), rounded, kept between 5
// and 95; a missing key and every key of a dummy unit is 5. The template's key count
// (header byte 49) must be the press's, or be 0 for a template that fixes none:
// otherwise "Different keys in template!"; an empty template is "Perretta file is
// empty!". Read back, a byte b is ((b / factor - 6) / 0.9780219780219781 + 9) percent,
// so what the console keeps at 5 reads as about 8 %.
//
// "Perretta": after "perrettatemplate.rec", always named "jobrec.rec". Key bytes are
// the opening rounded to whole percent ("%2.0f"; 100 % gives 99); a dummy unit's keys
// are 0.
#ifndef KESTAVO_FORMATS_PERRETTA_H_
#define KESTAVO_FORMATS_PERRETTA_H_

#include <string>
#include <string_view>

#include "formats/byte_records.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kPerrettaFs2200Template = "perrettatemplate.fs2200";
inline constexpr std::string_view kPerrettaRecTemplate = "perrettatemplate.rec";
inline constexpr std::string_view kPerrettaRecFileName = "jobrec.rec";

// The factor of unit `unit` (from 0) in a UNIT_FACTOR text; 1 when it lists none or 0.
double perrettaUnitFactor(std::string_view unitFactors, std::size_t unit);
ByteRecordLayout perrettaFs2200Layout(std::string unitFactors);
// The percent that the console's byte stands for under `factor`, within 0..100.
double perrettaFs2200Percent(std::uint8_t byte, double factor);

// The file name without extension that the next write uses.
std::string perrettaFs2200Stem(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
// Writes the file and answers its name without extension, or empty text when nothing
// was written (the screen-control command names the file by it).
std::string writePerrettaFs2200File(const ConversionContext& context,
                                    const jobs::InkKeyJob& sendJob);
bool writePerrettaFs2200(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readPerrettaFs2200(const ConversionContext& context, std::string_view pressFile,
                        jobs::InkKeyJob& readbackJob);

extern const ByteRecordLayout kPerrettaRecLayout;
bool writePerrettaRec(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readPerrettaRec(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_PERRETTA_H_
