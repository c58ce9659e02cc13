// The KBA Performa console file, "KBA Performa(*.wrk)": "<job name>.wrk" in the record
// layout of unit_records.h, laid over the template "kbaperformatemplate.wrk":
//
//   signature "WRK ", at most 24 units, a 64-byte key field per unit: one byte per key,
//   the opening in percent by the "%2.3f" rule with 100 % written as 99, unused keys
//   and units without colour 0; the ductor byte is the sweep (0..255).
//
// The switch box in front of the console is the command cycle's business; the file is
// the same with or without it.
#ifndef KESTAVO_FORMATS_KBA_PERFORMA_H_
#define KESTAVO_FORMATS_KBA_PERFORMA_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/unit_records.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kKbaPerformaTemplate = "kbaperformatemplate.wrk";

extern const RecordFileFormat kKbaPerforma;

bool writeKbaPerforma(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readKbaPerforma(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_KBA_PERFORMA_H_
