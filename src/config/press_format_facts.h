// What the settings and the job reader need to know about a press format. The formats
// themselves are described one row each by the format registry (formats/format_registry.h),
// which lies above this folder; the program hands its answers down through this interface,
// so no code below the registry compares a format with display names.
#ifndef KESTAVO_CONFIG_PRESS_FORMAT_FACTS_H_
#define KESTAVO_CONFIG_PRESS_FORMAT_FACTS_H_

#include <string>
#include <string_view>

namespace kestavo::config {

// Which pair of fixed-name settings a format's "Static_name"/"Use_static_name" go to.
enum class FixedNameFamily {
  kColGro,  // COL_GRO_STATIC_NAME only (every format not named otherwise)
  kRy4,     // RY4_STATIC_NAME, RY4_STATIC_NAME_STRING
  kStatic,  // STATIC_NAME, STATIC_NAME_STRING
  kAcc,     // ACC_STATIC_NAME, ACC_STATIC_NAME_STRING
  kDma,     // DMA_STATIC_NAME, DMA_STATIC_NAME_STRING
};

struct PressFormatTraits {
  FixedNameFamily fixedNames = FixedNameFamily::kColGro;
  // The console reads its jobs from a regulation folder of its own, which is then the
  // default press input folder.
  bool jobsInRegulationFolder = false;
  // The job to send keeps the job document's own name instead of the fixed send name.
  bool sendJobTakesDocumentName = false;
  // A job command is taken over without a send, and the console gets preset files.
  bool writesPresetFilesOnTakeOver = false;
};

class PressFormatFacts {
 public:
  virtual ~PressFormatFacts() = default;
  // The traits of the format named `format` (compared as the registry compares names);
  // the defaults above for a name the registry does not know.
  virtual PressFormatTraits traitsOf(std::string_view format) const = 0;
  // The format that a press entry of pressconnection.xml means by `code` ("DAT", "ELT",
  // ...; ignoring case), or empty when the code names none.
  virtual std::string formatOfPressEntryCode(std::string_view code) const = 0;
};

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_PRESS_FORMAT_FACTS_H_
