// A stand-in for the format registry in the tests of the folders below it: a few
// formats with the traits and press entry codes that the tests name. The registry's own
// tests check the real rows.
#ifndef KESTAVO_CONFIG_PRESS_FORMAT_FACTS_FOR_TESTS_H_
#define KESTAVO_CONFIG_PRESS_FORMAT_FACTS_FOR_TESTS_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/press_format_facts.h"
#include "platform/text.h"

namespace kestavo::config {

class PressFormatFactsForTests : public PressFormatFacts {
 public:
  struct Format {
    std::string name;
    PressFormatTraits traits;
    std::string pressEntryCode;
  };

  PressFormatFactsForTests() {
    using F = FixedNameFamily;
    formats_ = {
        {"Goss(*.DAT)", {.fixedNames = F::kStatic}, "DAT"},
        {"Goss(*.INI)", {.fixedNames = F::kStatic}, "INI"},
        {"Harris REC2(*.00X)", {}, "00X"},
        {"Ryobi(*.rz4)", {.fixedNames = F::kRy4}, ""},
        {"Imer (*.ddf)", {.fixedNames = F::kStatic}, "DDF"},
        {"Akyiama (*.acc)", {.fixedNames = F::kAcc}, ""},
        {"Demia (*.dma)", {.fixedNames = F::kDma}, ""},
        {"KBA Web(*.col)", {}, ""},
        {"Hamada", {}, ""},
        {"M\xC3\xBCller Martini",
         {.jobsInRegulationFolder = true, .writesPresetFilesOnTakeOver = true},
         ""},
        {"TarnCard,TarnStrip, Diskora", {.sendJobTakesDocumentName = true}, ""},
    };
  }

  PressFormatTraits traitsOf(std::string_view format) const override {
    for (const Format& row : formats_) {
      if (platform::equalsIgnoreCase(row.name, format)) return row.traits;
    }
    return {};
  }

  std::string formatOfPressEntryCode(std::string_view code) const override {
    for (const Format& row : formats_) {
      if (!row.pressEntryCode.empty() && platform::equalsIgnoreCase(row.pressEntryCode, code)) {
        return row.name;
      }
    }
    return {};
  }

 private:
  std::vector<Format> formats_;
};

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_PRESS_FORMAT_FACTS_FOR_TESTS_H_
