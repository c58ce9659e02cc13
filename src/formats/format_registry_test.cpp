#include "formats/format_registry.h"

#include <gtest/gtest.h>

#include <string>


namespace kestavo::formats {
namespace {

const std::string kMuller = "M\xC3\xBCller Martini";

TEST(FormatRegistry, FindsRowsIgnoringAsciiCaseOnly) {
  ASSERT_NE(findFormat("KOMORI (PQ4)"), nullptr);
  EXPECT_EQ(findFormat("KOMORI (PQ4)")->name, "Komori (pq4)");
  ASSERT_NE(findFormat("m\xC3\xBCLLER mARTINI"), nullptr);
  EXPECT_EQ(findFormat("m\xC3\xBCLLER mARTINI")->name, kMuller);
  EXPECT_EQ(findFormat("M\xC3\x9CLLER MARTINI"), nullptr);  // upper-case U-umlaut
  EXPECT_EQ(findFormat("Komori (pq4) "), nullptr);
  EXPECT_EQ(findFormat(""), nullptr);
  // An unknown name reads as a row that does nothing.
  EXPECT_EQ(formatOrNone("no such press").delivery, Delivery::kNone);
  EXPECT_FALSE(formatOrNone("no such press").hasWriter());
}

TEST(FormatRegistry, ExtensionsFollowTheFormatOrTheDiskoraSubFormat) {
  const struct {
    std::string format;
    std::string diskoraSubFormat;
    std::string extension;
  } cases[] = {
      {"Hamada", "", "CSV"},         {"hamada", "", "CSV"},
      {"Miller", "", "DAT"},         {"Goss(*.DAT)", "", "DAT"},
      {"KBA (*.xml)", "", "XML"},    {"GMI (*.xml)", "", "XML"},
      {"Ryobi(*.ry4)", "", "RY4"},   {"RyobiBMP(*.ry4)", "", "RY4"},
      {"Mitsubishi(*.rep)", "", "rep"}, {"GMI(*.j0l)", "", "j0l"},
      {"Diskora v2", "PRE", "PRE"},  {"diskora V2", "col", "col"},
      {"Diskora v2", "", ""},        {"Diskora", "COL", ""},
      {"Harris REC2(*.00X)", "", ""}, {"Mitsubishi(*.krp)", "", ""},
      {"TarnMix", "", ""},           {"no such press", "REP", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatExtension(c.format, c.diskoraSubFormat), c.extension)
        << c.format << " / " << c.diskoraSubFormat;
  }
}

TEST(FormatRegistry, AcceptsTheStartupNamesAndTheTwoRules) {
  const struct {
    std::string format;
    bool accepted;
  } cases[] = {
      {"komori (PQ4)", true},
      {"KBA Sheetfed(*.col)", true},
      {"kba sheetfed(*.col)", true},
      {"KBA SHEETFED(*.COL)", true},
      {"KBA Sheetfed(*.col) v3", false},
      {"KBA Sheetfed(*.col) V1", true},
      {"Harris REC2(*.00X)", false},
      {"Mitsubishi(*.krp)", false},
      {"m\xC3\xBCller martini", true},        // ASCII letters in another case
      {"OLD MUELLER MARTINI CONSOLE", true},   // the upper-case marker anywhere
      {"M\xC3\x9CLLER MARTINI", true},        // through the marker
      {"mueller martini", false},             // the marker is case-sensitive
      {"", false},
      {"Hamada ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAcceptedAtStartup(c.format), c.accepted) << c.format;
  }
  // The unversioned KBA COL name is accepted but has no row of its own.
  EXPECT_EQ(findFormat("KBA Sheetfed(*.col)"), nullptr);
}

TEST(FormatRegistry, SettingsSeePressEntryCodesAndTraits) {
  const config::PressFormatFacts& facts = pressFormatFacts();
  const std::pair<const char*, const char*> codes[] = {
      {"DAT", "Goss(*.DAT)"}, {"ini", "Goss(*.INI)"},   {"00x", "Harris REC2(*.00X)"},
      {"DDF", "Imer (*.ddf)"}, {"Eltromat", "Eltromat(*.eltromat)"},
      {"COL", ""}, {" DAT", ""}, {"", ""},
  };
  for (const auto& [code, format] : codes) {
    EXPECT_EQ(facts.formatOfPressEntryCode(code), format) << code;
  }
  EXPECT_EQ(facts.traitsOf("ryobi(*.RZ4)").fixedNames, config::FixedNameFamily::kRy4);
  EXPECT_EQ(facts.traitsOf("unknown").fixedNames, config::FixedNameFamily::kColGro);
  EXPECT_TRUE(facts.traitsOf("tarncard,tarnstrip, diskora").sendJobTakesDocumentName);
  // The Latin-1 spelling of older settings files still picks the regulation folder, and
  // nothing else.
  const config::PressFormatTraits latin1 = facts.traitsOf("M\xFCller Martini");
  EXPECT_TRUE(latin1.jobsInRegulationFolder);
  EXPECT_FALSE(latin1.writesPresetFilesOnTakeOver);
  EXPECT_TRUE(facts.traitsOf(kMuller).writesPresetFilesOnTakeOver);
}

}  // namespace
}  // namespace kestavo::formats
