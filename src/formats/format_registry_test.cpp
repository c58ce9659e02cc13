/*
 * Checks the format table and its lookups through the registry's public functions only. Each row's
 * name must be unique ignoring ASCII case, and findFormat must find that row again. The names
 * start-up accepts must match kAcceptedNames in both directions. Each template a row names must
 * exist below the source tree's Templates folder, and rows that refer to other rows or sub-formats
 * must be consistent. Further cases cover case folding, how extensions are derived, the two
 * start-up rules and the facts the settings read.
 */
#include "formats/format_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

// The UTF-8 bytes are escaped so that the source file's own encoding cannot change what the
// lookups compare.
const std::string kMuller = "M\xC3\xBCller Martini";

// The names start-up accepts as they stand; the two rules (the "LLER MARTINI" marker and
// the KBA COL name without its version) are tested below.
const std::vector<std::string> kAcceptedNames = {
    "MAN Cardlink R200", "GMI (*.xml)", "KBA (*.xml)", "Diskora v2", "Goss(*.OFF)",
    "Goss(*.FDW)", "Goss(*.DAT)", "Goss(*.INI)", "Sakurai (*.sc3)", "Akyiama (*.acc)",
    "Demia (*.dma)", "Komori (pq4)", "Komori (*.pq0)", "Imer (*.ddf)", "Epg(*.epg)",
    "Epg(*.Job)", "Tarn Connect CP2000", "Hamada", "Shinohara (.sid)",
    "TarnCard,TarnStrip, Diskora", "SerBoard Strip", "Perretta", "Perretta(*.fs2200)",
    "Mitsubishi(*.rep)", "GMI(*.j0l)", "Miller", kMuller, "QuickMaster DI",
    "MAN CardLink RCI", "Tarn Connect MAN RCI", "Diskora", "Harris REC2(*.00Y)",
    "KBA Sheetfed(*.gro)", "KBA Sheetfed(*.col) v1", "KBA Sheetfed(*.col) v2",
    "KBA Web(*.col)", "Eltromat(*.eltromat)", "Eltromat(*.elt)", "Eltromat(*.db)",
    "Ryobi(*.mcn)", "Ryobi(*.ry4)", "Ryobi(*.rh4)", "Ryobi(*.dem)", "RyobiBMP(*.ry4)",
    "Ryobi(*.rz4)", "Ryobi(*.rm1)", "Ryobi(*.ryo)", "Tgc Grafitel(*.$$$)",
    "KBA Performa(*.wrk)", "Boma DWD(*.dwd)", "AP Maschinen(*.iap)", "TarnMix", "MGF(*.mgf)",
    "Manugraf (*.ink)"};

// Each listed name must find a row with exactly its spelling and acceptedAtStartup set. Any row
// not in the list must have that flag clear, so the list and the table's flags agree both ways.
TEST(FormatRegistryInvariants, EveryNameHasOneRowAndEveryAcceptedNameIsAccepted) {
  std::set<std::string> names;
  for (const FormatDescriptor& row : formatRegistry()) {
    // Names are lower-cased before insertion because findFormat ignores ASCII case: two rows
    // differing only in case would make insert return false here.
    EXPECT_TRUE(names.insert(platform::toLower(row.name)).second) << row.name << " twice";
    // Comparing pointers shows that findFormat hands back the row inside the span itself, and that
    // no earlier row with the same folded name shadows it.
    EXPECT_EQ(findFormat(row.name), &row) << row.name;
  }
  std::set<std::string> accepted;
  for (const std::string& name : kAcceptedNames) {
    const FormatDescriptor* row = findFormat(name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ(row->name, name);
    EXPECT_TRUE(row->acceptedAtStartup) << name;
    accepted.insert(name);
  }
  for (const FormatDescriptor& row : formatRegistry()) {
    if (!accepted.count(std::string(row.name))) {
      EXPECT_FALSE(row.acceptedAtStartup) << row.name << " is not an accepted name";
    }
  }
  // A default-constructed Configuration must name an accepted row, so settings that never set
  // PRESS_FORMAT still pass start-up.
  const FormatDescriptor* byDefault = findFormat(config::Configuration().PRESS_FORMAT);
  ASSERT_NE(byDefault, nullptr);
  EXPECT_TRUE(byDefault->acceptedAtStartup);
}

TEST(FormatRegistryInvariants, EveryRowWithAWriterHasItsTemplatesShipped) {
  // Templates are looked for below KESTAVO_SOURCE_DIR, so the check reads the source tree rather
  // than an installed copy.
  const std::filesystem::path shipped = std::filesystem::path(KESTAVO_SOURCE_DIR) / "Templates";
  for (const FormatDescriptor& row : formatRegistry()) {
    for (std::string_view name : row.templates) {
      // The templates array has two slots; a row may fill none, one or both, and an empty slot is
      // skipped.
      if (name.empty()) continue;
      EXPECT_TRUE(row.hasWriter()) << row.name << " names a template but has no writer";
      EXPECT_TRUE(std::filesystem::is_regular_file(shipped / name)) << row.name << ": " << name;
    }
  }
}

TEST(FormatRegistryInvariants, RowsReferToRowsAndStepsTheyCanRun) {
  for (const FormatDescriptor& row : formatRegistry()) {
    SCOPED_TRACE(std::string(row.name));
    if (!row.otherReadbackFormat.empty()) {
      EXPECT_NE(findFormat(row.otherReadbackFormat), nullptr);
    }
    if (!row.readsDiskoraSubFormat.empty()) {
      EXPECT_EQ(row.readback, Readback::kConsoleFile);
      // The sub-format lookup must lead back to this very row, so no two rows can claim the same
      // Diskora sub-format.
      EXPECT_EQ(formatOfDiskoraSubFormat(row.readsDiskoraSubFormat), &row);
    }
    // Only a file delivery or the floppy-emulator path runs a writer.
    if (row.hasWriter()) {
      // A writer is allowed only for file delivery or for a row that serves a Diskora sub-format,
      // which the floppy-emulator cycle writes.
      EXPECT_TRUE(row.delivery == Delivery::kConsoleFile || !row.readsDiskoraSubFormat.empty());
    }
    // A reader runs on a readback (and may run on the cycle's own step for the format
    // too): a console file that arrives is read.
    if (row.hasReader()) {
      EXPECT_EQ(row.readback, Readback::kConsoleFile);
    }
    // Taking a job command over writes preset files through the format's family, so a preset
    // writer without a writer fails.
    if (row.presetWriter != nullptr) {
      EXPECT_TRUE(row.hasWriter());
    }
  }
}

// Only ASCII letters fold: the UTF-8 bytes of the umlaut must match exactly, a trailing space is
// not trimmed, and an empty name finds nothing.
TEST(FormatRegistry, FindsRowsIgnoringAsciiCaseOnly) {
  ASSERT_NE(findFormat("KOMORI (PQ4)"), nullptr);
  EXPECT_EQ(findFormat("KOMORI (PQ4)")->name, "Komori (pq4)");
  ASSERT_NE(findFormat("m\xC3\xBCLLER mARTINI"), nullptr);
  EXPECT_EQ(findFormat("m\xC3\xBCLLER mARTINI")->name, kMuller);
  // These bytes encode the upper-case umlaut, which differs byte for byte from the row's
  // lower-case one, so no row is found.
  EXPECT_EQ(findFormat("M\xC3\x9CLLER MARTINI"), nullptr);  // upper-case U-umlaut
  EXPECT_EQ(findFormat("Komori (pq4) "), nullptr);
  EXPECT_EQ(findFormat(""), nullptr);
  // An unknown name reads as a row that does nothing.
  EXPECT_EQ(formatOrNone("no such press").delivery, Delivery::kNone);
  EXPECT_FALSE(formatOrNone("no such press").hasWriter());
}

// Example: "Diskora v2" takes its extension from the sub-format as given, so "col" stays "col" and
// an empty sub-format gives "". "Diskora" ignores the sub-format, and "COL" still yields "".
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
  // The readback looks for the files the console writes, also where the format's own
  // extension is empty.
  EXPECT_EQ(readbackExtension("Harris REC2(*.00X)", ""), "00X");
  // Hamada has no consoleFileExtension, so readbackExtension falls back to formatExtension's
  // "CSV".
  EXPECT_EQ(readbackExtension("Hamada", ""), "CSV");
  EXPECT_EQ(readbackExtension("diskora V2", "col"), "col");
}

// The unversioned KBA COL name is accepted in any ASCII case, and so is "V1". "v3" is refused. The
// "LLER MARTINI" marker is a case-sensitive substring that can match anywhere in the name.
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

// Press entry codes match ignoring case ("ini", "00x") but are not trimmed (" DAT" finds nothing),
// and "COL" leads to no format. traitsOf of an unknown name falls back to the kColGro family.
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
