// "Komori (*.pq0)": the console always takes its job as "00000975.PQ0", built over the
// binary template "komoritemplate.pq0" (read up to 6000 bytes) in the record layout of
// unit_records.h with the signature "PQ0 " and a 256-byte key field per unit. The key
// field is text: one key text per press key (at most 64), the rounded percent without
// the clamp of the binary key rows (key_texts.h: 100 % as 100) printed "0%1.f " below
// 10, "%2.f " below 100, "%3.f " above, closed keys "00 ", NUL-padded. The ductor byte is the sweep.
//
// A synchronize command starts PATH_RECEIVECOMMANDPATH, the program that fetches the
// console's file; the command cycle takes that file over when it arrives.
#ifndef KESTAVO_FORMATS_KOMORI_PQ0_H_
#define KESTAVO_FORMATS_KOMORI_PQ0_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/unit_records.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr char kKomoriPq0TemplateName[] = "komoritemplate.pq0";
inline constexpr char kKomoriPq0FileName[] = "00000975";
inline constexpr std::size_t kKomoriPq0TemplateLimit = 6000;
inline constexpr int kKomoriPq0MaxKeys = 64;
inline constexpr std::size_t kKomoriPq0KeyFieldSize = 256;

extern const RecordFileFormat kKomoriPq0;

// The key field of one unit (see above).
std::string komoriPq0KeyField(std::string_view keys, std::string_view unusedKeys, int keyCount);

bool writeKomoriPq0(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readKomoriPq0(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_KOMORI_PQ0_H_
