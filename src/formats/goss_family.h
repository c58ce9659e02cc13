// The Goss consoles besides the INI file: "Goss(*.OFF)", "Goss(*.DAT)" and
// "Goss(*.FDW)".
//
// OFF: the record layout of unit_records.h with the signature "GOFF", no template, and
// a 128-byte key field holding two binary key rows of 64 keys: first the openings by the
// standard rule (100 % written as 99), then the same openings without that clamp, the
// row the console compares its own presetting with. The ductor byte is the sweep. The
// reader takes the first row.
// DAT: the section layout of unit_sections.h from "gosstemplate.dat", sections
// "[Unit01]".., key texts "%d," of the standard byte rule, unused "0,". A readback of
// "Goss(*.DAT)" runs this reader and then the OFF reader (the registry row says so).
// FDW: the section layout from "hdmtemplate.fdw", found as "<program folder>Templates\",
// sections "[Druckwerk01]".., the same key texts.
#ifndef KESTAVO_FORMATS_GOSS_FAMILY_H_
#define KESTAVO_FORMATS_GOSS_FAMILY_H_

#include <string_view>

#include "formats/conversion_context.h"
#include "formats/unit_records.h"
#include "formats/unit_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::size_t kGossOffKeysPerRow = 64;
inline constexpr char kGossDatTemplateName[] = "gosstemplate.dat";
inline constexpr char kGossFdwTemplateName[] = "hdmtemplate.fdw";

extern const RecordFileFormat kGossOff;
extern const SectionFileFormat kGossDat;
extern const SectionFileFormat kGossFdw;

bool writeGossOff(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readGossOff(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob);
bool writeGossDat(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readGossDat(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob);
bool writeGossFdw(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readGossFdw(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_GOSS_FAMILY_H_
