/*
 * Checks the press format table against two name lists and against case tables passed through each
 * public lookup. kAcceptedOrder and kNotAccepted together are the full set of display names; the
 * first two tests use them to prove that every name has exactly one row and that each row's
 * start-up position matches its place in the list. The remaining tests cover the lookup functions:
 * finding a row, the extension, the press-entry code, start-up acceptance, the KBA test and the
 * fixed-name family.
 */
#include "config/press_format_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestavo::config {
namespace {

// Written as escaped UTF-8 bytes, so the name keeps the same bytes whatever encoding the source
// file is saved in.
const std::string kMuller = "M\xC3\xBCller Martini";

// The accepted names in the order start-up checks them; the two entries that are rules
// rather than names are marked with an empty text.
const std::vector<std::string> kAcceptedOrder = {
    "MAN Cardlink R200", "GMI (*.xml)", "KBA (*.xml)", "Diskora v2", "Goss(*.OFF)",
    "Goss(*.FDW)", "Goss(*.DAT)", "Goss(*.INI)", "Sakurai (*.sc3)", "Akyiama (*.acc)",
    "Demia (*.dma)", "Komori (pq4)", "Komori (*.pq0)", "Imer (*.ddf)", "Epg(*.epg)",
    "Epg(*.Job)", "Tarn Connect CP2000", "Hamada", "Shinohara (.sid)",
    "TarnCard,TarnStrip, Diskora", "SerBoard Strip", "Perretta", "Perretta(*.fs2200)",
    "Mitsubishi(*.rep)", "GMI(*.j0l)", "Miller", kMuller, "", "QuickMaster DI",
    "MAN CardLink RCI", "Tarn Connect MAN RCI", "Diskora", "Harris REC2(*.00Y)", "",
    "KBA Sheetfed(*.gro)", "KBA Sheetfed(*.col) v1", "KBA Sheetfed(*.col) v2",
    "KBA Web(*.col)", "Eltromat(*.eltromat)", "Eltromat(*.elt)", "Eltromat(*.db)",
    "Ryobi(*.mcn)", "Ryobi(*.ry4)", "Ryobi(*.rh4)", "Ryobi(*.dem)", "RyobiBMP(*.ry4)",
    "Ryobi(*.rz4)", "Ryobi(*.rm1)", "Ryobi(*.ryo)", "Tgc Grafitel(*.$$$)",
    "KBA Performa(*.wrk)", "Boma DWD(*.dwd)", "AP Maschinen(*.iap)", "TarnMix", "MGF(*.mgf)",
    "Manugraf (*.ink)"};

// These names have rows but start-up refuses them, so their acceptedPosition must be 0.
const std::vector<std::string> kNotAccepted = {"Harris REC2(*.00X)", "Mitsubishi(*.krp)"};

// Empty entries in kAcceptedOrder mark rules, not names, so they are left out of the expected set.
TEST(PressFormatTable, HoldsEveryDisplayNameExactlyOnce) {
  std::vector<std::string> expected = kNotAccepted;
  for (const std::string& name : kAcceptedOrder) {
    if (!name.empty()) expected.push_back(name);
  }
  for (const std::string& name : expected) {
    int exact = 0;
    for (const PressFormatRow& row : pressFormatTable()) {
      if (row.name == name) ++exact;
    }
    EXPECT_EQ(exact, 1) << name;
    // findFormat must return the row with this exact name. If two rows differed only in ASCII
    // case, it could return the other one, and this check would fail.
    const PressFormatRow* found = findFormat(name);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->name, name);
  }
  // Each expected name matched exactly one row, so equal sizes mean the table holds no unlisted
  // row.
  EXPECT_EQ(pressFormatTable().size(), expected.size());
}

TEST(PressFormatTable, AcceptedPositionsFollowTheStartupOrder) {
  // The expected position is the index plus one. The empty rule entries are skipped, but they
  // still use up their index. So "QuickMaster DI", which follows the first empty entry at index
  // 27, must have position 29, not 28.
  for (std::size_t i = 0; i < kAcceptedOrder.size(); ++i) {
    if (kAcceptedOrder[i].empty()) continue;
    const PressFormatRow* row = findFormat(kAcceptedOrder[i]);
    ASSERT_NE(row, nullptr) << kAcceptedOrder[i];
    EXPECT_EQ(row->acceptedPosition, static_cast<int>(i + 1)) << kAcceptedOrder[i];
  }
  for (const std::string& name : kNotAccepted) {
    // Rows that start-up refuses carry 0, not a position.
    EXPECT_EQ(findFormat(name)->acceptedPosition, 0) << name;
  }
}

TEST(PressFormatTable, FindsRowsIgnoringAsciiCaseOnly) {
  ASSERT_NE(findFormat("KOMORI (PQ4)"), nullptr);
  EXPECT_EQ(findFormat("KOMORI (PQ4)")->name, "Komori (pq4)");
  // The ASCII letters change case but the UTF-8 bytes stay as stored, so the row is still found.
  ASSERT_NE(findFormat("m\xC3\xBCLLER mARTINI"), nullptr);
  EXPECT_EQ(findFormat("m\xC3\xBCLLER mARTINI")->name, kMuller);
  // Upper-casing the non-ASCII letter changes its bytes, so no row matches even though every ASCII
  // letter would.
  EXPECT_EQ(findFormat("M\xC3\x9CLLER MARTINI"), nullptr);  // upper-case U-umlaut
  // Names are not trimmed, so a trailing space finds nothing.
  EXPECT_EQ(findFormat("Komori (pq4) "), nullptr);
  EXPECT_EQ(findFormat(""), nullptr);
}

struct ExtensionCase {
  std::string format;
  std::string diskoraSubFormat;
  std::string extension;
};

// Extensions come back as the table stores them, mostly upper case, but "rep" and "j0l" stay lower
// case. Formats with no extension, and unknown names, answer empty.
TEST(PressFormatTable, AnswersTheExtensionOfEachFormat) {
  // For "Diskora v2" (in any case) the answer is the sub-format passed in, with its case kept, and
  // empty when that is empty. Plain "Diskora" and unknown names ignore the sub-format.
  const ExtensionCase cases[] = {
      {"Goss(*.FDW)", "", "FDW"}, {"Goss(*.DAT)", "", "DAT"}, {"Goss(*.INI)", "", "INI"},
      {"Goss(*.OFF)", "", "OFF"}, {"Epg(*.Job)", "", "JOB"}, {"MGF(*.mgf)", "", "MGF"},
      {"Sakurai (*.sc3)", "", "SC3"}, {"Demia (*.dma)", "", "DMA"},
      {"Boma DWD(*.dwd)", "", "DWD"}, {"Ryobi(*.rz4)", "", "RZ4"}, {"Ryobi(*.rm1)", "", "RM1"},
      {"Perretta(*.fs2200)", "", "FS2200"}, {"Mitsubishi(*.rep)", "", "rep"},
      {"Tgc Grafitel(*.$$$)", "", "$$$"}, {"Ryobi(*.ryo)", "", "RYO"},
      {"Akyiama (*.acc)", "", "ACC"}, {"Komori (*.pq0)", "", "PQ0"},
      {"Komori (pq4)", "", "PQ4"}, {"Epg(*.epg)", "", "EPG"}, {"Miller", "", "DAT"},
      {kMuller, "", "CNT"}, {"Perretta", "", "REC"}, {"GMI(*.j0l)", "", "j0l"},
      {"Hamada", "", "CSV"}, {"Shinohara (.sid)", "", "SID"}, {"QuickMaster DI", "", "CPC"},
      {"Eltromat(*.elt)", "", "ELT"}, {"Eltromat(*.eltromat)", "", "ELTROMAT"},
      {"Eltromat(*.db)", "", "DB"}, {"Ryobi(*.mcn)", "", "MCN"}, {"Ryobi(*.ry4)", "", "RY4"},
      {"RyobiBMP(*.ry4)", "", "RY4"}, {"KBA Sheetfed(*.col) v1", "", "COL"},
      {"KBA Sheetfed(*.col) v2", "", "COL"}, {"KBA Web(*.col)", "", "COL"},
      {"KBA Sheetfed(*.gro)", "", "GRO"}, {"KBA Performa(*.wrk)", "", "WRK"},
      {"Harris REC2(*.00Y)", "", "00Y"}, {"KBA (*.xml)", "", "XML"},
      {"GMI (*.xml)", "", "XML"}, {"Ryobi(*.rh4)", "", "RH4"}, {"Ryobi(*.dem)", "", "DEM"},
      {"AP Maschinen(*.iap)", "", "IAP"}, {"Imer (*.ddf)", "", "DDF"},
      {"Manugraf (*.ink)", "", "INK"},
      {"Diskora v2", "PRE", "PRE"}, {"diskora V2", "col", "col"}, {"Diskora v2", "", ""},
      {"Diskora", "COL", ""}, {"Harris REC2(*.00X)", "", ""}, {"Mitsubishi(*.krp)", "", ""},
      {"TarnCard,TarnStrip, Diskora", "", ""}, {"SerBoard Strip", "", ""},
      {"TarnMix", "", ""}, {"Tarn Connect MAN RCI", "", ""}, {"MAN CardLink RCI", "", ""},
      {"MAN Cardlink R200", "", ""}, {"Tarn Connect CP2000", "", ""},
      {"hamada", "", "CSV"}, {"no such press", "REP", ""},
  };
  for (const ExtensionCase& c : cases) {
    EXPECT_EQ(formatExtension(c.format, c.diskoraSubFormat), c.extension)
        << c.format << " / " << c.diskoraSubFormat;
  }
}

// Codes are compared ignoring case but are not trimmed, so " DAT" misses. "COL" and "CSV" are
// extensions of rows but name no format, because a press entry code is its own field and not the
// extension.
TEST(PressFormatTable, TurnsPressEntryCodesIntoFormats) {
  const struct {
    std::string current;
    std::string code;
    std::string format;
  } cases[] = {
      {"Hamada", "DAT", "Goss(*.DAT)"}, {"Hamada", "ini", "Goss(*.INI)"},
      {"Hamada", "OFF", "Goss(*.OFF)"}, {"Hamada", "00Y", "Harris REC2(*.00Y)"},
      {"Hamada", "00x", "Harris REC2(*.00X)"}, {"Hamada", "DDF", "Imer (*.ddf)"},
      {"Hamada", "ELT", "Eltromat(*.elt)"}, {"Hamada", "Eltromat", "Eltromat(*.eltromat)"},
      // Codes that name no format leave the current one, whatever it is.
      {"Hamada", "COL", "Hamada"}, {"Komori (pq4)", "", "Komori (pq4)"},
      {"anything", "CSV", "anything"}, {"Hamada", " DAT", "Hamada"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatForExtension(c.current, c.code), c.format) << c.current << " / " << c.code;
  }
}

// A name is accepted when its row has a position, plus two rules. "KBA Sheetfed(*.col)" with no
// version is accepted in any case but "v3" is not. Any text containing the upper-case marker is
// accepted, even without a row.
TEST(PressFormatTable, AcceptsTheStartupNames) {
  const struct {
    std::string format;
    bool accepted;
  } cases[] = {
      {"Hamada", true},
      {"komori (PQ4)", true},
      {"KBA Sheetfed(*.col)", true},
      {"kba sheetfed(*.col)", true},
      {"KBA SHEETFED(*.COL)", true},
      {"KBA Sheetfed(*.col) v3", false},
      {"KBA Sheetfed(*.col) V1", true},
      {"Harris REC2(*.00X)", false},
      {"Mitsubishi(*.krp)", false},
      {"Harris REC2(*.00Y)", true},
      {"TarnMix", true},
      {"MAN CARDLINK R200", true},
      {kMuller, true},
      {"m\xC3\xBCller martini", true},            // ASCII letters in another case
      {"OLD MUELLER MARTINI CONSOLE", true},       // the upper-case marker anywhere
      {"M\xC3\x9CLLER MARTINI", true},            // through the marker
      {"mueller martini", false},                 // the marker is case-sensitive
      {"Mueller Martini", false},
      {"", false},
      {"Hamada ", false},
      {"Diskora v2", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAcceptedAtStartup(c.format), c.accepted) << c.format;
  }
}

// Exactly the four rows listed answer true. The unversioned "KBA Sheetfed(*.col)", though accepted
// at start-up, has no row and answers false.
TEST(PressFormatTable, KnowsTheKbaSheetfedAndWebFormats) {
  for (const PressFormatRow& row : pressFormatTable()) {
    const bool expected = row.name == "KBA Sheetfed(*.col) v1" ||
                          row.name == "KBA Sheetfed(*.col) v2" || row.name == "KBA Web(*.col)" ||
                          row.name == "KBA Sheetfed(*.gro)";
    EXPECT_EQ(isKbaSheetfedOrWeb(row.name), expected) << row.name;
  }
  EXPECT_TRUE(isKbaSheetfedOrWeb("kba web(*.COL)"));
  EXPECT_FALSE(isKbaSheetfedOrWeb("KBA Sheetfed(*.col)"));
}

// The family is set per row, not from the name prefix. "Goss(*.FDW)" is kColGro beside three
// kStatic Goss rows, and "Ryobi(*.ryo)" is kStatic among kRy4 Ryobi rows.
TEST(PressFormatTable, GroupsFormatsByFixedNameSettings) {
  const struct {
    std::string format;
    FixedNameFamily family;
  } cases[] = {
      {"Ryobi(*.mcn)", FixedNameFamily::kRy4},    {"Ryobi(*.rh4)", FixedNameFamily::kRy4},
      {"Ryobi(*.rm1)", FixedNameFamily::kRy4},    {"Ryobi(*.dem)", FixedNameFamily::kRy4},
      {"Ryobi(*.ry4)", FixedNameFamily::kRy4},    {"Ryobi(*.rz4)", FixedNameFamily::kRy4},
      {"RyobiBMP(*.ry4)", FixedNameFamily::kRy4}, {"Imer (*.ddf)", FixedNameFamily::kStatic},
      {"Ryobi(*.ryo)", FixedNameFamily::kStatic}, {"Goss(*.OFF)", FixedNameFamily::kStatic},
      {"Goss(*.DAT)", FixedNameFamily::kStatic},  {"goss(*.ini)", FixedNameFamily::kStatic},
      {"Goss(*.FDW)", FixedNameFamily::kColGro},  {"Akyiama (*.acc)", FixedNameFamily::kAcc},
      {"Demia (*.dma)", FixedNameFamily::kDma},   {"KBA Web(*.col)", FixedNameFamily::kColGro},
      {"Hamada", FixedNameFamily::kColGro},       {"unknown", FixedNameFamily::kColGro},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixedNameFamily(c.format), c.family) << c.format;
  }
}

}  // namespace
}  // namespace kestavo::config
