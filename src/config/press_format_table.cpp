/*
 * Holds one constant row per press format and answers questions about a format by looking its name
 * up in that table, ignoring case. Each row gives the display name, the file extension, whether
 * the extension comes from a sub-format the caller passes, and the code a press entry uses. It
 * also gives the accepted position, the fixed-name family and a flag for the sheetfed and web
 * COL/GRO formats. findFormat is the shared lookup; the other functions read one column of the row
 * it finds and fall back to empty, false or kColGro for an unknown name.
 */
#include "config/press_format_table.h"

#include <array>

#include "platform/text.h"

namespace kestavo::config {
namespace {

using F = FixedNameFamily;

// clang-format off
constexpr std::array<PressFormatRow, 56> kRows = {{
  // name                          extension   sub    code       accepted family     KBA
  {"Hamada",                        "CSV",      false, "",          18, F::kColGro, false},
  {"M\xC3\xBCller Martini",         "CNT",      false, "",          27, F::kColGro, false},
  {"KBA Sheetfed(*.col) v1",        "COL",      false, "",          36, F::kColGro, true},
  {"KBA Sheetfed(*.col) v2",        "COL",      false, "",          37, F::kColGro, true},
  {"KBA Web(*.col)",                "COL",      false, "",          38, F::kColGro, true},
  {"KBA Sheetfed(*.gro)",           "GRO",      false, "",          35, F::kColGro, true},
  {"Komori (pq4)",                  "PQ4",      false, "",          12, F::kColGro, false},
  {"Komori (*.pq0)",                "PQ0",      false, "",          13, F::kColGro, false},
  {"Eltromat(*.eltromat)",          "ELTROMAT", false, "ELTROMAT",  39, F::kColGro, false},
  {"Eltromat(*.db)",                "DB",       false, "",          41, F::kColGro, false},
  {"Eltromat(*.elt)",               "ELT",      false, "ELT",       40, F::kColGro, false},
  {"Mitsubishi(*.rep)",             "rep",      false, "",          24, F::kColGro, false},
  {"Mitsubishi(*.krp)",             "",         false, "",           0, F::kColGro, false},
  {"Perretta(*.fs2200)",            "FS2200",   false, "",          23, F::kColGro, false},
  {"Perretta",                      "REC",      false, "",          22, F::kColGro, false},
  {"Ryobi(*.ryo)",                  "RYO",      false, "",          49, F::kStatic, false},
  {"Ryobi(*.ry4)",                  "RY4",      false, "",          43, F::kRy4,   false},
  {"RyobiBMP(*.ry4)",               "RY4",      false, "",          46, F::kRy4,   false},
  {"Ryobi(*.rz4)",                  "RZ4",      false, "",          47, F::kRy4,   false},
  {"Ryobi(*.rm1)",                  "RM1",      false, "",          48, F::kRy4,   false},
  {"Ryobi(*.rh4)",                  "RH4",      false, "",          44, F::kRy4,   false},
  {"Ryobi(*.mcn)",                  "MCN",      false, "",          42, F::kRy4,   false},
  {"Ryobi(*.dem)",                  "DEM",      false, "",          45, F::kRy4,   false},
  {"Goss(*.OFF)",                   "OFF",      false, "OFF",        5, F::kStatic, false},
  {"Goss(*.INI)",                   "INI",      false, "INI",        8, F::kStatic, false},
  {"Goss(*.DAT)",                   "DAT",      false, "DAT",        7, F::kStatic, false},
  {"Goss(*.FDW)",                   "FDW",      false, "",           6, F::kColGro, false},
  {"Harris REC2(*.00Y)",            "00Y",      false, "00Y",       33, F::kColGro, false},
  {"Harris REC2(*.00X)",            "",         false, "00X",        0, F::kColGro, false},
  {"Epg(*.epg)",                    "EPG",      false, "",          15, F::kColGro, false},
  {"Epg(*.Job)",                    "JOB",      false, "",          16, F::kColGro, false},
  {"GMI(*.j0l)",                    "j0l",      false, "",          25, F::kColGro, false},
  {"GMI (*.xml)",                   "XML",      false, "",           2, F::kColGro, false},
  {"KBA (*.xml)",                   "XML",      false, "",           3, F::kColGro, false},
  {"KBA Performa(*.wrk)",           "WRK",      false, "",          51, F::kColGro, false},
  {"Sakurai (*.sc3)",               "SC3",      false, "",           9, F::kColGro, false},
  {"Demia (*.dma)",                 "DMA",      false, "",          11, F::kDma,   false},
  {"Akyiama (*.acc)",               "ACC",      false, "",          10, F::kAcc,   false},
  {"Tgc Grafitel(*.$$$)",           "$$$",      false, "",          50, F::kColGro, false},
  {"Boma DWD(*.dwd)",               "DWD",      false, "",          52, F::kColGro, false},
  {"MGF(*.mgf)",                    "MGF",      false, "",          55, F::kColGro, false},
  {"Manugraf (*.ink)",              "INK",      false, "",          56, F::kColGro, false},
  {"AP Maschinen(*.iap)",           "IAP",      false, "",          53, F::kColGro, false},
  {"Imer (*.ddf)",                  "DDF",      false, "DDF",       14, F::kStatic, false},
  {"Miller",                        "DAT",      false, "",          26, F::kColGro, false},
  {"Shinohara (.sid)",              "SID",      false, "",          19, F::kColGro, false},
  {"QuickMaster DI",                "CPC",      false, "",          29, F::kColGro, false},
  {"Diskora v2",                    "",         true,  "",           4, F::kColGro, false},
  {"TarnCard,TarnStrip, Diskora",   "",         false, "",          20, F::kColGro, false},
  {"SerBoard Strip",                "",         false, "",          21, F::kColGro, false},
  {"TarnMix",                       "",         false, "",          54, F::kColGro, false},
  {"Tarn Connect MAN RCI",          "",         false, "",          31, F::kColGro, false},
  {"MAN CardLink RCI",              "",         false, "",          30, F::kColGro, false},
  {"MAN Cardlink R200",             "",         false, "",           1, F::kColGro, false},
  {"Tarn Connect CP2000",           "",         false, "",          17, F::kColGro, false},
  {"Diskora",                       "",         false, "",          32, F::kColGro, false},
}};
// clang-format on

// Names that older configurations use for a Müller Martini console; the test is
// deliberately case-sensitive.
constexpr std::string_view kMullerMartiniMarker = "LLER MARTINI";

// The KBA COL name without its version suffix, accepted in any letter case.
std::string unversionedKbaColName() {
  // Lowers the first versioned COL row name and erases its three-character " v1" suffix, leaving
  // the name ending in "sheetfed(*.col)"; startup then accepts that unversioned name in any letter
  // case.
  std::string name = platform::toLower("KBA Sheetfed(*.col) v1");
  const std::size_t suffix = name.find(" v1");
  if (suffix != std::string::npos) name.erase(suffix, 3);
  return name;
}

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const PressFormatRow> pressFormatTable() { return kRows; }

const PressFormatRow* findFormat(std::string_view name) {
  // Callers treat nullptr as a name the table does not know.
  return platform::findIgnoringCase(pressFormatTable(), name, &PressFormatRow::name);
}

std::string formatExtension(std::string_view format, std::string_view diskoraSubFormat) {
  const PressFormatRow* row = findFormat(format);
  // An unknown format has no extension and gives an empty string.
  if (row == nullptr) return {};
  // The sub-format row stores no extension of its own; the caller's diskoraSubFormat is returned
  // as it stands, empty or not.
  if (row->extensionIsDiskoraSubFormat) return std::string(diskoraSubFormat);
  return std::string(row->extension);
}

std::string formatForExtension(std::string_view currentFormat, std::string_view extension) {
  // Starts from the current format, so an extension that no row carries as its press entry code
  // changes nothing.
  std::string format(currentFormat);
  for (const PressFormatRow& row : kRows) {
    // Rows without a code are skipped, so an empty extension never matches them. Codes compare
    // whole, ignoring case: "elt" matches the ELT row but not ELTROMAT. Every row is scanned, and
    // a later match would replace an earlier one.
    if (!row.pressEntryCode.empty() && platform::equalsIgnoreCase(row.pressEntryCode, extension)) {
      format = row.name;
    }
  }
  return format;
}

bool isAcceptedAtStartup(std::string_view format) {
  const PressFormatRow* row = findFormat(format);
  // A row whose accepted position is 0 is not accepted by itself, nor is a name absent from the
  // table; both may still pass the two checks below.
  if (row != nullptr && row->acceptedPosition > 0) return true;
  // A substring test that keeps case: only names holding the marker in capitals pass.
  if (format.find(kMullerMartiniMarker) != std::string_view::npos) return true;
  // Built once on the first call and reused.
  static const std::string kUnversionedKbaCol = unversionedKbaColName();
  return platform::equalsIgnoreCase(format, kUnversionedKbaCol);
}

bool isKbaSheetfedOrWeb(std::string_view format) {
  const PressFormatRow* row = findFormat(format);
  // An unknown name gives false.
  return row != nullptr && row->kbaSheetfedOrWeb;
}

FixedNameFamily fixedNameFamily(std::string_view format) {
  const PressFormatRow* row = findFormat(format);
  // An unknown name falls into kColGro, the same family PressFormatTraits defaults to.
  return row != nullptr ? row->fixedNameFamily : FixedNameFamily::kColGro;
}

}  // namespace kestavo::config
