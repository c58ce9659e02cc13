// The GMI consoles.
//
// "GMI(*.j0l)": two files per send. "lookup.j0l" is the console's colour table: the
// template "lookuptemplate.J0L" followed by one line per unit "<n>=<colour>,<side>"
// (CR LF). "1.j0l" is the binary record file of formats/byte_records.h after the
// template "gmij0ltemplate.J0L", key bytes in whole percent by the standard key-row rule
// (100 % gives 99, above 0 up to 1 % gives 1), a dummy unit's keys 0. The lookup is
// written first, so "1.j0l" is the newer file; handed the lookup, the reader reads the
// "1.j0l" beside it. A missing lookup template is "lookup missing template".
//
// "GMI (*.xml)": "<job name>.xml" from the template "gmitemplate.xml", whose root
// element (name, attributes and children) is kept, with its "Job" and "InkUnit"
// children replaced:
//   <?xml version="1.0" encoding="utf-8"?>
//   <GMIJob ...>
//     <Job Name="<job name>" Units="<n>" Keys="<keys per unit>"/>
//     <InkUnit Number="1" Side="front" Color="Cyan" Ductor="35" Keys="7.5 45.0 100.0"/>
//   </GMIJob>
// Keys are percent with one decimal separated by blanks; a dummy unit's are 0.0. A
// template that does not parse is "template is corrupted. no xml structure". The
// reader takes every "InkUnit" child of the root element in order.
#ifndef KESTAVO_FORMATS_GMI_H_
#define KESTAVO_FORMATS_GMI_H_

#include <string>
#include <string_view>

#include "formats/byte_records.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr std::string_view kGmiLookupTemplate = "lookuptemplate.J0L";
inline constexpr std::string_view kGmiJ0lTemplate = "gmij0ltemplate.J0L";
inline constexpr std::string_view kGmiLookupFileName = "lookup.j0l";
inline constexpr std::string_view kGmiKeysFileName = "1.j0l";
inline constexpr std::string_view kGmiXmlTemplate = "gmitemplate.xml";
extern const ByteRecordLayout kGmiJ0lLayout;

bool writeGmiJ0l(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readGmiJ0l(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob);

// The document text for the press of `pressUnits` units of `pressKeys` keys, or empty
// text when `templateText` does not parse.
std::string gmiXmlText(std::string_view templateText, const jobs::InkKeyJob& sendJob,
                       int pressUnits, int pressKeys);
bool writeGmiXml(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readGmiXml(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_GMI_H_
