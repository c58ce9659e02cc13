/*
 * Keeps every press format the program knows in one constant table of FormatDescriptor rows: each
 * row gives the format's extension, how a job reaches the press, its writer and reader functions,
 * its templates and its readback settings. Every lookup goes through this table, and rows are
 * found by name without regard to case. The helpers derive the extension to write or to read back,
 * decide which saved format names are accepted at startup, and map a Diskora sub format to the row
 * that reads it. Config code reaches the same table through one static RegistryFacts object behind
 * config::PressFormatFacts, which answers by row name, by a row's second spelling or by its press
 * entry code. The table and that object are only read, so the functions need no order of calls.
 */
#include "formats/format_registry.h"

#include "formats/akiyama.h"
#include "formats/ap_maschinen.h"
#include "formats/boma.h"
#include "formats/demia.h"
#include "formats/eltromat.h"
#include "formats/eltromat_sections.h"
#include "formats/epg.h"
#include "formats/gmi.h"
#include "formats/goss_family.h"
#include "formats/goss_ini.h"
#include "formats/hamada_csv.h"
#include "formats/harris_rec2.h"
#include "formats/imer.h"
#include "formats/kba_col.h"
#include "formats/kba_performa.h"
#include "formats/kba_web_gro.h"
#include "formats/kba_xml.h"
#include "formats/komori_pq0.h"
#include "formats/komori_pq4.h"
#include "formats/manugraf.h"
#include "formats/mgf.h"
#include "formats/miller.h"
#include "formats/mitsubishi.h"
#include "formats/mueller_martini.h"
#include "formats/perretta.h"
#include "formats/quickmaster_di.h"
#include "formats/ryobi_family.h"
#include "formats/ryobi_ry4.h"
#include "formats/sakurai.h"
#include "formats/shinohara.h"
#include "formats/tgc_grafitel.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

using D = Delivery;
using F = config::FixedNameFamily;
using R = Readback;
using S = CycleStep;
using P = ReadbackPlace;

// The consoles or Solvane's preview of these formats need a moment after the job file
// is gone.
constexpr std::chrono::seconds kSettle{3};

// A row without a writer or reader of its own is a format whose family is not built
// yet: asking it to write or read gives a log line and a false answer.
// clang-format off
const FormatDescriptor kFormats[] = {
    {.name = "Hamada", .extension = "CSV", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeHamadaCsv, .writerResultCounts = true,
     .readback = R::kConsoleFile, .reader = &readHamadaCsv},
    {.name = "M\xC3\xBCller Martini", .extension = "CNT", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeMuellerMartini,
     .outputFolder = OutputFolder::kTransferPressFolder,
     .clearOutputFolder = &clearMuellerMartiniSendFolder, .settleWait = kSettle,
     .presetWriter = &writeMuellerMartiniPreset,
     .readback = R::kConsoleFile, .reader = &readMuellerMartini, .readbackPlace = P::kJobFolder,
     .otherSpelling = "M\xFCller Martini", .jobsInRegulationFolder = true},
    {.name = "KBA Sheetfed(*.col) v1", .extension = "COL", .acceptedAtStartup = true,
     .startupAlias = "KBA Sheetfed(*.col)", .kbaSheetfedOrWeb = true,
     .delivery = D::kConsoleFile, .writer = &writeKbaColV1, .writerResultCounts = true,
     .readback = R::kConsoleFile, .reader = &readKbaCol},
    {.name = "KBA Sheetfed(*.col) v2", .extension = "COL", .acceptedAtStartup = true,
     .kbaSheetfedOrWeb = true,
     .delivery = D::kConsoleFile, .writer = &writeKbaColV2, .writerResultCounts = true,
     .readback = R::kConsoleFile, .reader = &readKbaCol, .readsDiskoraSubFormat = "COL"},
    {.name = "KBA Web(*.col)", .extension = "COL", .acceptedAtStartup = true,
     .kbaSheetfedOrWeb = true,
     .delivery = D::kConsoleFile, .writer = &writeKbaWebCol, .writerResultCounts = true,
     .readback = R::kConsoleFile, .reader = &readKbaCol},
    {.name = "KBA Sheetfed(*.gro)", .extension = "GRO", .acceptedAtStartup = true,
     .kbaSheetfedOrWeb = true,
     .delivery = D::kConsoleFile, .writer = &writeKbaGro, .writerResultCounts = true,
     .readback = R::kConsoleFile, .reader = &readKbaGro, .readsDiskoraSubFormat = "GRO"},
    {.name = "Komori (pq4)", .extension = "PQ4", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeKomoriPq4, .writerResultCounts = true,
     .templates = {kKomoriScheduleTemplate, kKomoriJobTemplate},
     .readback = R::kConsoleFile, .reader = &readKomoriPq4},
    {.name = "Komori (*.pq0)", .extension = "PQ0", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeKomoriPq0, .writerResultCounts = true,
     .templates = {kKomoriPq0TemplateName},
     .readback = R::kConsoleFile, .reader = &readKomoriPq0,
     .cycleStep = S::kReceiveProgramRequest},
    {.name = "Eltromat(*.eltromat)", .extension = "ELTROMAT", .pressEntryCode = "ELTROMAT",
     .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeEltromat, .writerResultCounts = true,
     .settleWait = kSettle, .templates = {kEltromatTemplate},
     .readback = R::kConsoleFile, .reader = &readEltromat},
    {.name = "Eltromat(*.db)", .extension = "DB", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeEltromatDb, .writerResultCounts = true,
     .templates = {kEltromatDbTemplateName},
     .readback = R::kConsoleFile, .reader = &readEltromatDb},
    // Its template lies below "Templates" of the program folder itself.
    {.name = "Eltromat(*.elt)", .extension = "ELT", .pressEntryCode = "ELT",
     .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeEltromatElt, .writerResultCounts = true,
     .templates = {kEltromatEltTemplateName},
     .readback = R::kConsoleFile, .reader = &readEltromatElt},
    {.name = "Mitsubishi(*.rep)", .extension = "rep", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeMitsubishiRep, .writerResultCounts = true,
     .templates = {kMitsubishiRep.templateName},
     .readback = R::kConsoleFile, .reader = &readMitsubishiRep, .readsDiskoraSubFormat = "REP"},
    // Written and read for the floppy-emulator format only; a send does not serve it.
    {.name = "Mitsubishi(*.krp)",
     .writer = &writeMitsubishiKrp, .templates = {kMitsubishiKrp.templateName},
     .readback = R::kConsoleFile, .reader = &readMitsubishiKrp, .readsDiskoraSubFormat = "KRP"},
    {.name = "Perretta(*.fs2200)", .extension = "FS2200", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writePerrettaFs2200, .writerResultCounts = true,
     .templates = {kPerrettaFs2200Template},
     .readback = R::kConsoleFile, .reader = &readPerrettaFs2200, .readbackPlace = P::kTransferFolderRewritten,
     .cycleStep = S::kScreenControlScanRequest},
    {.name = "Perretta", .extension = "REC", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writePerrettaRec, .writerResultCounts = true,
     .templates = {kPerrettaRecTemplate},
     .readback = R::kConsoleFile, .reader = &readPerrettaRec},
    {.name = "Ryobi(*.ryo)", .extension = "RYO", .acceptedAtStartup = true,
     .fixedNames = F::kStatic,
     .delivery = D::kConsoleFile, .writer = &writeRyobiRyo, .writerResultCounts = true,
     .templates = {kRyobiRyo.templateName},
     .readback = R::kConsoleFile, .reader = &readRyobiRyo},
    {.name = "Ryobi(*.ry4)", .extension = "RY4", .acceptedAtStartup = true,
     .fixedNames = F::kRy4,
     .delivery = D::kConsoleFile, .writer = &writeRyobiRy4, .writerResultCounts = true,
     .emptiesTempAfterWriting = true, .templates = {kRy4TemplateName},
     .readback = R::kConsoleFile, .reader = &readRyobiRy4},
    // Its console answers with RY4 files: it writes them and they are read alike.
    {.name = "RyobiBMP(*.ry4)", .extension = "RY4", .acceptedAtStartup = true,
     .fixedNames = F::kRy4,
     .delivery = D::kConsoleFile, .writer = &writeRyobiBmp, .writerResultCounts = true,
     .emptiesTempAfterWriting = true, .templates = {kRy4TemplateName},
     .readback = R::kConsoleFile, .reader = &readRyobiRy4},
    {.name = "Ryobi(*.rz4)", .extension = "RZ4", .acceptedAtStartup = true,
     .fixedNames = F::kRy4,
     .delivery = D::kConsoleFile, .writer = &writeRyobiRz4, .writerResultCounts = true,
     .emptiesTempAfterWriting = true, .templates = {kRyobiRz4.templateName},
     .readback = R::kConsoleFile, .reader = &readRyobiRz4},
    {.name = "Ryobi(*.rm1)", .extension = "RM1", .acceptedAtStartup = true,
     .fixedNames = F::kRy4,
     .delivery = D::kConsoleFile, .writer = &writeRyobiRm1, .writerResultCounts = true,
     .emptiesTempAfterWriting = true, .templates = {kRyobiRm1.templateName},
     .readback = R::kConsoleFile, .reader = &readRyobiRm1},
    {.name = "Ryobi(*.rh4)", .extension = "RH4", .acceptedAtStartup = true,
     .fixedNames = F::kRy4,
     .delivery = D::kConsoleFile, .writer = &writeRyobiRh4, .writerResultCounts = true,
     .emptiesTempAfterWriting = true, .templates = {kRyobiRh4.templateName},
     .readback = R::kConsoleFile, .reader = &readRyobiRh4},
    {.name = "Ryobi(*.mcn)", .extension = "MCN", .acceptedAtStartup = true,
     .fixedNames = F::kRy4,
     .delivery = D::kConsoleFile, .writer = &writeRyobiMcn, .writerResultCounts = true,
     .emptiesTempAfterWriting = true,
     .readback = R::kConsoleFile, .reader = &readRyobiMcn},
    {.name = "Ryobi(*.dem)", .extension = "DEM", .acceptedAtStartup = true,
     .fixedNames = F::kRy4,
     .delivery = D::kConsoleFile, .writer = &writeRyobiDem, .writerResultCounts = true,
     .emptiesTempAfterWriting = true, .readback = R::kNothing},
    {.name = "Goss(*.OFF)", .extension = "OFF", .pressEntryCode = "OFF",
     .acceptedAtStartup = true, .fixedNames = F::kStatic,
     .delivery = D::kConsoleFile, .writer = &writeGossOff,
     .readback = R::kConsoleFile, .reader = &readGossOff},
    {.name = "Goss(*.INI)", .extension = "INI", .pressEntryCode = "INI",
     .acceptedAtStartup = true, .fixedNames = F::kStatic,
     .delivery = D::kConsoleFile, .writer = &writeGossIni, .templates = {kGossIniTemplateName},
     .readback = R::kConsoleFile, .reader = &readGossIni},
    {.name = "Goss(*.DAT)", .extension = "DAT", .pressEntryCode = "DAT",
     .acceptedAtStartup = true, .fixedNames = F::kStatic,
     .delivery = D::kConsoleFile, .writer = &writeGossDat, .templates = {kGossDatTemplateName},
     .readback = R::kConsoleFile, .reader = &readGossDat,
     .otherReadbackFormat = "Goss(*.OFF)"},
    // Its template lies below "Templates" of the program folder itself.
    {.name = "Goss(*.FDW)", .extension = "FDW", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeGossFdw, .templates = {kGossFdwTemplateName},
     .readback = R::kConsoleFile, .reader = &readGossFdw},
    {.name = "Harris REC2(*.00Y)", .extension = "00Y", .pressEntryCode = "00Y",
     .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeHarris00Y, .writerResultCounts = true,
     .templates = {kHarris00Y.templateName},
     .readback = R::kConsoleFile, .reader = &readHarris00Y, .cycleStep = S::kScanReadback},
    // Reached only through the press connection settings. Its FormatExtension is empty,
    // but its writer names the files "<job>.00X", and that is what its readback looks for.
    {.name = "Harris REC2(*.00X)", .consoleFileExtension = kHarris00X.extension.substr(1),
     .pressEntryCode = "00X",
     .delivery = D::kConsoleFile, .writer = &writeHarris00X, .writerResultCounts = true,
     .templates = {kHarris00X.templateName},
     .readback = R::kConsoleFile, .reader = &readHarris00X},
    {.name = "Epg(*.epg)", .extension = "EPG", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeEpg, .settleWait = kSettle,
     .readback = R::kConsoleFile, .reader = &readEpg,
     .cycleStep = S::kTriggerFileRequest},
    {.name = "Epg(*.Job)", .extension = "JOB", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeEpgJob, .templates = {kEpgJobTemplate},
     .readback = R::kConsoleFile, .reader = &readEpgJob},
    {.name = "GMI(*.j0l)", .extension = "j0l", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeGmiJ0l, .writerResultCounts = true,
     .templates = {kGmiLookupTemplate, kGmiJ0lTemplate},
     .readback = R::kConsoleFile, .reader = &readGmiJ0l},
    {.name = "GMI (*.xml)", .extension = "XML", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeGmiXml, .templates = {kGmiXmlTemplate},
     .readback = R::kConsoleFile, .reader = &readGmiXml,
     .cycleStep = S::kSynchronizeFromStoreFolder},
    // Its template is the one the press connection settings name.
    {.name = "KBA (*.xml)", .extension = "XML", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeKbaXml, .templates = {kKbaXmlDefaultTemplate},
     .readback = R::kConsoleFile, .reader = &readKbaXml, .readbackPlace = P::kKbaXmlFolder,
     .cycleStep = S::kSynchronizeAfterDelay},
    {.name = "KBA Performa(*.wrk)", .extension = "WRK", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeKbaPerforma, .writerResultCounts = true,
     .templates = {kKbaPerformaTemplate},
     .readback = R::kConsoleFile, .reader = &readKbaPerforma,
     .cycleStep = S::kSwitchBoxTransfers},
    {.name = "Sakurai (*.sc3)", .extension = "SC3", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeSakurai, .writerResultCounts = true,
     .templates = {kSakuraiTemplate}, .readback = R::kConsoleFile, .reader = &readSakurai},
    {.name = "Demia (*.dma)", .extension = "DMA", .acceptedAtStartup = true,
     .fixedNames = F::kDma,
     .delivery = D::kConsoleFile, .writer = &writeDemia, .writerResultCounts = true,
     .templates = {kDemiaTemplate}, .readback = R::kConsoleFile, .reader = &readDemia},
    {.name = "Akyiama (*.acc)", .extension = "ACC", .acceptedAtStartup = true,
     .fixedNames = F::kAcc,
     .delivery = D::kConsoleFile, .writer = &writeAkiyama, .writerResultCounts = true,
     .templates = {kAkiyamaTemplate}, .readback = R::kConsoleFile, .reader = &readAkiyama},
    {.name = "Tgc Grafitel(*.$$$)", .extension = "$$$", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeTgcGrafitel, .writerResultCounts = true,
     .templates = {kTgcGrafitelTemplate},
     .readback = R::kConsoleFile, .reader = &readTgcGrafitel},
    {.name = "Boma DWD(*.dwd)", .extension = "DWD", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeBoma, .writerResultCounts = true,
     .settleWait = kSettle, .templates = {kBomaTemplate},
     .readback = R::kConsoleFile, .reader = &readBoma, .readbackPlace = P::kTransferFolderStaticName},
    {.name = "MGF(*.mgf)", .extension = "MGF", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeMgf, .writerResultCounts = true,
     .templates = {kMgfTemplate}, .readback = R::kConsoleFile, .reader = &readMgf},
    {.name = "Manugraf (*.ink)", .extension = "INK", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeManugraf, .writerResultCounts = true,
     .readback = R::kConsoleFile, .reader = &readManugraf, .readbackPlace = P::kMachineNumberFolder},
    {.name = "AP Maschinen(*.iap)", .extension = "IAP", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeApMaschinen,
     .readback = R::kConsoleFile, .reader = &readApMaschinen},
    {.name = "Imer (*.ddf)", .extension = "DDF", .pressEntryCode = "DDF",
     .acceptedAtStartup = true, .fixedNames = F::kStatic,
     .delivery = D::kConsoleFile, .writer = &writeImer, .writerResultCounts = true,
     .cycleStep = S::kNewInkKeysAsJob},
    {.name = "Miller", .extension = "DAT", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeMiller, .templates = {kMillerTemplate},
     .readback = R::kConsoleFile, .reader = &readMiller},
    {.name = "Shinohara (.sid)", .extension = "SID", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeShinohara, .writerResultCounts = true,
     .templates = {kShinoharaTemplate},
     .readback = R::kConsoleFile, .reader = &readShinohara},
    {.name = "QuickMaster DI", .extension = "CPC", .acceptedAtStartup = true,
     .delivery = D::kConsoleFile, .writer = &writeQuickMasterDi,
     .readback = R::kConsoleFile, .reader = &readQuickMasterDi},
    {.name = "Diskora v2", .extensionIsDiskoraSubFormat = true, .acceptedAtStartup = true,
     .delivery = D::kFloppyEmulator, .readback = R::kBySubFormat,
     .startLink = StartLink::kFloppyEmulatorTicker, .cycleStep = S::kOwnCycle},
    {.name = "TarnCard,TarnStrip, Diskora", .acceptedAtStartup = true,
     .delivery = D::kCardLink, .sendJobTakesDocumentName = true, .readback = R::kCardLink,
     .startLink = StartLink::kCardLink, .cycleStep = S::kCardCommands},
    {.name = "SerBoard Strip", .acceptedAtStartup = true,
     .delivery = D::kSerialBoard, .readback = R::kSerialBoard,
     .startLink = StartLink::kSerialBoard, .cycleStep = S::kSerialBoardReceive},
    // The server taking the upload is what counts as sent.
    {.name = "TarnMix", .acceptedAtStartup = true, .delivery = D::kFtpMirror,
     .writerResultCounts = true, .startLink = StartLink::kFtp, .cycleStep = S::kFtpInkKeys},
    // Accepted without a conversion of their own.
    {.name = "Tarn Connect MAN RCI", .acceptedAtStartup = true},
    {.name = "MAN CardLink RCI", .acceptedAtStartup = true},
    {.name = "MAN Cardlink R200", .acceptedAtStartup = true},
    {.name = "Tarn Connect CP2000", .acceptedAtStartup = true},
    {.name = "Diskora", .acceptedAtStartup = true},
};
// clang-format on

// Older configurations name a Müller Martini console so; the test is deliberately
// case-sensitive.
constexpr std::string_view kMullerMartiniMarker = "LLER MARTINI";

// Answers config's questions about formats from kFormats alone and keeps no state of its own, so
// the one instance that pressFormatFacts() returns serves every caller.
class RegistryFacts : public config::PressFormatFacts {
 public:
  // An exact name match copies the row's fixed-name family and its regulation-folder and
  // document-name flags. It reports preset files only for a row with a presetWriter, which in
  // kFormats is the Müller Martini row alone. A name that matches no row gets default traits,
  // apart from the check below.
  config::PressFormatTraits traitsOf(std::string_view format) const override {
    config::PressFormatTraits traits;
    if (const FormatDescriptor* row = findFormat(format)) {
      traits.fixedNames = row->fixedNames;
      traits.jobsInRegulationFolder = row->jobsInRegulationFolder;
      traits.sendJobTakesDocumentName = row->sendJobTakesDocumentName;
      traits.writesPresetFilesOnTakeOver = row->presetWriter != nullptr;
      return traits;
    }
    // A name that matches no row name but equals a row's otherSpelling, without regard to case,
    // takes only that row's jobsInRegulationFolder, and its other traits keep their defaults. The
    // Müller Martini row is the only one with an otherSpelling, so its single-byte spelling gets
    // the regulation folder but no preset files. The loop does not stop at a match.
    for (const FormatDescriptor& row : kFormats) {
      if (!row.otherSpelling.empty() && platform::equalsIgnoreCase(row.otherSpelling, format)) {
        traits.jobsInRegulationFolder = row.jobsInRegulationFolder;
      }
    }
    return traits;
  }

  // Compares the code with each row's pressEntryCode without regard to case, skipping rows that
  // have none. For example, "dat" gives "Goss(*.DAT)": the Miller row also has the extension DAT
  // but no entry code. An unknown code gives an empty string, and because the loop runs to the
  // end, a later matching row would win.
  std::string formatOfPressEntryCode(std::string_view code) const override {
    std::string format;
    for (const FormatDescriptor& row : kFormats) {
      if (!row.pressEntryCode.empty() && platform::equalsIgnoreCase(row.pressEntryCode, code)) {
        format = row.name;
      }
    }
    return format;
  }
};

}  // namespace

// The rows in table order; the span views the static array, so it stays valid for the whole run,
// and the failure tests walk it row by row.
std::span<const FormatDescriptor> formatRegistry() { return kFormats; }

// A case-insensitive lookup by row name only; neither otherSpelling nor startupAlias is consulted,
// and callers treat null as an unknown format.
const FormatDescriptor* findFormat(std::string_view name) {
  return platform::findIgnoringCase(formatRegistry(), name, &FormatDescriptor::name);
}

// For callers that need a row in any case: an unknown name yields the static default descriptor,
// so every field is empty or false and no writer or reader is set, and the reference outlives the
// call.
const FormatDescriptor& formatOrNone(std::string_view name) {
  static constexpr FormatDescriptor kNone{};
  const FormatDescriptor* row = findFormat(name);
  return row != nullptr ? *row : kNone;
}

// An unknown format gives an empty extension. The Diskora v2 row takes its extension from the sub
// format passed in, so "Diskora v2" with "REP" gives "REP". Every other row gives its own
// extension, which is empty for rows that set none, such as Harris REC2(*.00X) or
// Mitsubishi(*.krp).
std::string formatExtension(std::string_view format, std::string_view diskoraSubFormat) {
  const FormatDescriptor* row = findFormat(format);
  if (row == nullptr) return {};
  if (row->extensionIsDiskoraSubFormat) return std::string(diskoraSubFormat);
  return std::string(row->extension);
}

// Chooses the extension that readback looks for. When the row names another readback format and
// the connection asks for that one, the other format's extension is used: Goss(*.DAT) with
// "goss(*.off)" gives "OFF". Otherwise a row's consoleFileExtension wins over its extension, which
// is how Harris REC2(*.00X) finds its files without an extension. An unknown format reaches
// formatExtension through the empty default row and gives an empty string.
std::string readbackExtension(std::string_view format, std::string_view diskoraSubFormat,
                              std::string_view connectionReadbackFormat) {
  const FormatDescriptor& row = formatOrNone(format);
  if (!row.otherReadbackFormat.empty() &&
      platform::equalsIgnoreCase(row.otherReadbackFormat, connectionReadbackFormat)) {
    // For the Goss(*.OFF) row, which names no other readback format, the recursion ends after one
    // step.
    return readbackExtension(row.otherReadbackFormat, diskoraSubFormat);
  }
  if (!row.consoleFileExtension.empty()) return std::string(row.consoleFileExtension);
  return formatExtension(format, diskoraSubFormat);
}

// A saved format name passes in one of three ways. First, a row that is found and marked
// acceptedAtStartup; Mitsubishi(*.krp) and Harris REC2(*.00X) are found but not marked, so they
// fall through to the checks below.
bool isAcceptedAtStartup(std::string_view format) {
  const FormatDescriptor* row = findFormat(format);
  if (row != nullptr && row->acceptedAtStartup) return true;
  // Any name that holds "LLER MARTINI" in upper case passes, whether or not a row matches and
  // whatever bytes spell the letter before it; the mixed-case "Müller Martini" lacks the marker
  // and passes through its own row instead.
  if (format.find(kMullerMartiniMarker) != std::string_view::npos) return true;
  // A name that some row gives as its startupAlias passes: "KBA Sheetfed(*.col)" is accepted
  // through the v1 row, although no row has that name. The alias match ignores case; the marker
  // test above does not.
  for (const FormatDescriptor& other : kFormats) {
    if (!other.startupAlias.empty() && platform::equalsIgnoreCase(other.startupAlias, format)) {
      return true;
    }
  }
  return false;
}

// Finds the row that reads a given Diskora sub format, comparing without regard to case: "col"
// gives KBA Sheetfed(*.col) v2, the only row with COL, and REP, KRP and GRO each give their own
// row.
const FormatDescriptor* formatOfDiskoraSubFormat(std::string_view subFormat) {
  // Most rows leave readsDiskoraSubFormat empty, so an empty sub format is answered with null
  // before it is compared against them.
  if (subFormat.empty()) return nullptr;
  return platform::findIgnoringCase(formatRegistry(), subFormat,
                                    &FormatDescriptor::readsDiskoraSubFormat);
}

// The single RegistryFacts instance, built on the first call; C++ makes that initialisation
// thread-safe, and the reference stays valid for the rest of the run.
const config::PressFormatFacts& pressFormatFacts() {
  static const RegistryFacts facts;
  return facts;
}

}  // namespace kestavo::formats
