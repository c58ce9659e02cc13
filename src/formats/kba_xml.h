// "KBA (*.xml)": an XML job file built from the template that the press connection
// settings name ("KBATemplate" below the Kestavo element of pressconnection.xml; ".xml"
// is added to a name without it, so the default "00000000" is "00000000.xml"), found
// beside the program folder like every template. The template is the console's job
// document with two places Kestavo fills:
//
//   <JobName></JobName>           gets the job name
//   <Units/>                      becomes one element per printing unit:
//     <Units>
//       <Unit Number="1" Color="Cyan" ColorCode="1" Side="Front" Ductor="20">
//         <InkKeys>0 25 50 </InkKeys>     one "%.0f " per press key
//       </Unit>
//       ...
//     </Units>
//
// "ColorCode" is the colour's number in "COLORS NUMBERING" (0 for an empty unit, whose
// keys are all 0). The file is "<job name>.xml" in the output folder, or in its "repro"
// sub-folder for the console type "joblist.xml". Screen control hears of each new file.
// The reader takes the units back from such a file, colours and sides from Solvane's
// current job when there is one.
#ifndef KESTAVO_FORMATS_KBA_XML_H_
#define KESTAVO_FORMATS_KBA_XML_H_

#include <string>
#include <string_view>
#include <vector>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr char kKbaXmlDefaultTemplate[] = "00000000.xml";

// What pressconnection.xml says about the KBA XML console.
struct KbaXmlSettings {
  std::string templateName = kKbaXmlDefaultTemplate;
  bool reproFolder = false;  // console type "joblist.xml"
};
KbaXmlSettings kbaXmlSettings(const ConversionContext& context);

// The units element of the job (see above), `pressUnits` units of `pressKeys` keys.
std::string kbaXmlUnits(const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys,
                        std::string_view colourTable, const std::vector<std::string>& brokenKeys);

// The template with both places filled; nullopt when the template lacks either.
std::optional<std::string> kbaXmlText(std::string_view templateText, std::string_view jobName,
                                      std::string_view units);

bool writeKbaXml(const ConversionContext& context, const jobs::InkKeyJob& sendJob);
bool readKbaXml(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_KBA_XML_H_
