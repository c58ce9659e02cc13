// The Ryobi consoles besides the RY4 file: "RyobiBMP(*.ry4)", "Ryobi(*.rz4)",
// "Ryobi(*.rm1)", "Ryobi(*.rh4)", "Ryobi(*.mcn)", "Ryobi(*.dem)" and "Ryobi(*.ryo)".
//
// "RyobiBMP(*.ry4)" writes the RY4 file of ryobi_ry4.h, since its console answers with
// RY4 files that the RY4 reader reads. The others share the record layout of
// unit_records.h, each with its own signature and a 97-byte key field (one byte per key,
// as many keys as an RY4 record has):
//
//   RZ4  "RZ4 "  template "ryobitemplate.rz4"  keys "%f", 100 % as 99   ductor = sweep
//   RM1  "RM1 "  template "ryobitemplate.rm1"  keys "%f", 100 % as 99   ductor = sweep
//   RH4  "RH4 "  template "ryobitemplate.rh4"  keys "%f", 100 % as 99   ductor = sweep
//   MCN  "MCN "  no template                   keys "%2.3f", 100 % as 99 ductor = sweep
//   DEM  "DEM "  no template                   keys "%2.3f", 100 % as 99 ductor = sweep
//   RYO  "RYO "  template "ryobitemplate.ryo"  row kind by the option, see below
//
// RYO row kinds, chosen by the "Ryobi(*.ryo)" option of the main window:
//   "Standard"                     keys "%2.3f", 100 % as 99; ductor = sweep
//   "Ductor multiply by 2"         as Standard;                ductor = sweep x 2
//   "Value multiply by 2"          keys of twice the opening, no clamp; ductor = sweep
//   "Value and ductor multiply by 2" keys of twice the opening, no clamp; ductor x 2
// and every opening is multiplied by KEYS_FACTOR_RYO_SEND before it is encoded; the
// reader divides by the doubling and by KEYS_FACTOR_RYO_RECEIVE.
//
// Colour codes "00".."08" with numbered spot colours; a key field of a unit without
// colour is all zero. The fixed name of RY4_STATIC_NAME names every Ryobi file, and
// screen control hears of each new file. The data folder's "Temp" is emptied after a
// successful write (the registry row says so). "Ryobi(*.dem)" has no reader: the
// console keeps its values.
#ifndef KESTAVO_FORMATS_RYOBI_FAMILY_H_
#define KESTAVO_FORMATS_RYOBI_FAMILY_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/template_files.h"
#include "formats/unit_records.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::size_t kRyobiKeyFieldSize = 97;
inline constexpr int kRyobiMaxUnits = 24;

extern const RecordFileFormat kRyobiRz4;
extern const RecordFileFormat kRyobiRm1;
extern const RecordFileFormat kRyobiRh4;
extern const RecordFileFormat kRyobiMcn;
extern const RecordFileFormat kRyobiDem;
extern const RecordFileFormat kRyobiRyo;

bool writeRyobiBmp(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool writeRyobiRz4(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readRyobiRz4(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob);
bool writeRyobiRm1(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readRyobiRm1(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob);
bool writeRyobiRh4(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readRyobiRh4(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob);
bool writeRyobiMcn(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readRyobiMcn(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob);
bool writeRyobiDem(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool writeRyobiRyo(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readRyobiRyo(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_RYOBI_FAMILY_H_
