#include "formats/console_dispatch.h"

#include <string>

#include "formats/eltromat.h"
#include "formats/goss_ini.h"
#include "formats/hamada_csv.h"
#include "formats/komori_pq4.h"
#include "formats/mueller_martini.h"
#include "formats/output_files.h"
#include "formats/kba_col.h"
#include "formats/mitsubishi.h"
#include "formats/ryobi_ry4.h"
#include "formats/quickmaster_di.h"
#include "platform/folder_clearing.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

using D = Delivery;
using R = Readback;

// Shorthands for the rows: a file format whose family is not built yet, with or
// without a reader, and whether its writer's answer counts for the send.
constexpr FormatConversion pending(std::string_view name, bool resultCounts,
                                   Readback readback = R::kConsoleFile) {
  FormatConversion row;
  row.name = name;
  row.delivery = D::kConsoleFile;
  row.readback = readback;
  row.writerResultCounts = resultCounts;
  return row;
}

constexpr FormatConversion ryobi(std::string_view name, Readback readback = R::kConsoleFile) {
  FormatConversion row = pending(name, true, readback);
  row.emptiesTempAfterWriting = true;
  return row;
}

constexpr FormatConversion other(std::string_view name, Delivery delivery, Readback readback) {
  FormatConversion row;
  row.name = name;
  row.delivery = delivery;
  row.readback = readback;
  return row;
}

constexpr FormatConversion withReadAlso(FormatConversion row, std::string_view alsoReadAs) {
  row.alsoReadAs = alsoReadAs;
  return row;
}

constexpr FormatConversion clearingOutput(FormatConversion row) {
  row.clearsOutputFolderFirst = true;
  return row;
}

constexpr FormatConversion ryobiRy4() {
  FormatConversion row = ryobi("Ryobi(*.ry4)");
  row.writer = &writeRyobiRy4;
  row.reader = &readRyobiRy4;
  return row;
}

// Its own writer is not built; its files are read like those of "Ryobi(*.ry4)".
constexpr FormatConversion ryobiBmpRy4() {
  FormatConversion row = ryobi("RyobiBMP(*.ry4)");
  row.reader = &readRyobiRy4;
  return row;
}

constexpr FormatConversion mitsubishiRep() {
  FormatConversion row = pending("Mitsubishi(*.rep)", true);
  row.writer = &writeMitsubishiRep;
  row.reader = &readMitsubishiRep;
  return row;
}

constexpr FormatConversion mitsubishiKrp() {
  FormatConversion row = pending("Mitsubishi(*.krp)", false);
  row.writer = &writeMitsubishiKrp;
  row.reader = &readMitsubishiKrp;
  return row;
}

constexpr FormatConversion komoriPq4() {
  FormatConversion row = pending("Komori (pq4)", true);
  row.writer = &writeKomoriPq4;
  row.reader = &readKomoriPq4;
  return row;
}

constexpr FormatConversion muellerMartini() {
  FormatConversion row = clearingOutput(pending("M\xC3\xBCller Martini", false));
  row.writer = &writeMuellerMartini;
  row.reader = &readMuellerMartini;
  return row;
}

constexpr FormatConversion hamada() {
  FormatConversion row = pending("Hamada", true);
  row.writer = &writeHamadaCsv;
  row.reader = &readHamadaCsv;
  return row;
}

constexpr FormatConversion gossIni() {
  FormatConversion row = pending("Goss(*.INI)", false);
  row.writer = &writeGossIni;
  row.reader = &readGossIni;
  return row;
}

constexpr FormatConversion quickMaster() {
  FormatConversion row = pending("QuickMaster DI", false);
  row.writer = &writeQuickMasterDi;
  row.reader = &readQuickMasterDi;
  return row;
}

constexpr FormatConversion eltromat() {
  FormatConversion row = pending("Eltromat(*.eltromat)", true);
  row.writer = &writeEltromat;
  row.reader = &readEltromat;
  return row;
}

// Both versions: the writer takes the version from the configured name.
constexpr FormatConversion kbaCol(std::string_view name) {
  FormatConversion row = pending(name, true);
  row.writer = &writeKbaCol;
  row.reader = &readKbaCol;
  return row;
}

// "KBA Sheetfed(*.col) v1" and v2 share one writer and one reader, "RyobiBMP(*.ry4)"
// shares the reader of "Ryobi(*.ry4)": their families fill both rows.
const FormatConversion kConversions[] = {
    pending("AP Maschinen(*.iap)", false),
    pending("GMI (*.xml)", false),
    pending("KBA (*.xml)", false),
    other("Diskora v2", D::kFloppyEmulator, R::kBySubFormat),
    pending("Goss(*.OFF)", false),
    gossIni(),
    withReadAlso(pending("Goss(*.DAT)", false), "Goss(*.OFF)"),
    pending("Goss(*.FDW)", false),
    pending("Epg(*.Job)", false),
    pending("MGF(*.mgf)", true),
    pending("Manugraf (*.ink)", true),
    pending("Sakurai (*.sc3)", true),
    pending("Demia (*.dma)", true),
    pending("Komori (*.pq0)", true),
    pending("Imer (*.ddf)", true, R::kNone),
    komoriPq4(),
    ryobiBmpRy4(),
    pending("Boma DWD(*.dwd)", true),
    ryobi("Ryobi(*.rz4)"),
    ryobi("Ryobi(*.rm1)"),
    pending("Perretta(*.fs2200)", true),
    mitsubishiRep(),
    pending("Tgc Grafitel(*.$$$)", true),
    pending("Ryobi(*.ryo)", true),
    pending("Akyiama (*.acc)", true),
    pending("Harris REC2(*.00X)", true),
    pending("Harris REC2(*.00Y)", true, R::kCommandCycle),
    ryobi("Ryobi(*.rh4)"),
    ryobi("Ryobi(*.dem)", R::kNothing),
    ryobiRy4(),
    ryobi("Ryobi(*.mcn)"),
    eltromat(),
    // The second chain of the send.
    pending("Eltromat(*.elt)", true),
    pending("Eltromat(*.db)", true),
    kbaCol("KBA Sheetfed(*.col) v1"),
    kbaCol("KBA Sheetfed(*.col) v2"),
    pending("KBA Web(*.col)", true),
    pending("KBA Sheetfed(*.gro)", true),
    pending("Epg(*.epg)", false),
    pending("Miller", false),
    muellerMartini(),
    pending("Perretta", true),
    pending("GMI(*.j0l)", true),
    hamada(),
    pending("Shinohara (.sid)", true),
    quickMaster(),
    other("TarnCard,TarnStrip, Diskora", D::kCardLink, R::kCardLink),
    other("SerBoard Strip", D::kSerialBoard, R::kSerialBoard),
    pending("KBA Performa(*.wrk)", true),
    // Not in the send's chain: written and read for "Diskora v2" only.
    mitsubishiKrp(),
    other("TarnMix", D::kFtpMirror, R::kNone),
    other("Tarn Connect MAN RCI", D::kNone, R::kNone),
    other("MAN CardLink RCI", D::kNone, R::kNone),
    other("MAN Cardlink R200", D::kNone, R::kNone),
    other("Tarn Connect CP2000", D::kNone, R::kNone),
    other("Diskora", D::kNone, R::kNone),
};

}  // namespace

std::span<const FormatConversion> conversionTable() { return kConversions; }

const FormatConversion* findConversion(std::string_view format) {
  return platform::findIgnoringCase(conversionTable(), format, &FormatConversion::name);
}

bool writeConsoleFile(const ConversionContext& context, std::string_view format,
                      jobs::InkKeyJob& sendJob) {
  const FormatConversion* row = findConversion(format);
  if (row == nullptr || !row->hasWriter()) {
    context.log.writeLine("no writer for press format " + std::string(format));
    return false;
  }
  const platform::ClearingRoots roots = clearingRoots(context);
  // Müller Martini's job folders go too, except the ones of the sibling programs.
  if (row->clearsOutputFolderFirst) clearMuellerMartiniSendFolder(context.outputFolder, roots);
  const bool written = row->writer(context, sendJob);
  if (written && row->emptiesTempAfterWriting) {
    platform::clearFolder(context.appDataPath + "\\Temp", roots);
  }
  return written;
}

std::string_view diskoraReadFormat(std::string_view subFormat) {
  if (platform::equalsIgnoreCase(subFormat, "COL")) return "KBA Sheetfed(*.col) v2";
  if (platform::equalsIgnoreCase(subFormat, "GRO")) return "KBA Sheetfed(*.gro)";
  if (platform::equalsIgnoreCase(subFormat, "KRP")) return "Mitsubishi(*.krp)";
  // The console's REP file is read like the one of "Mitsubishi(*.rep)"; writing a send
  // file in its place would lose the readback.
  if (platform::equalsIgnoreCase(subFormat, "REP")) return "Mitsubishi(*.rep)";
  return {};
}

bool readConsoleFile(const ConversionContext& context, std::string_view format,
                     std::string_view pressFile, jobs::InkKeyJob& readbackJob) {
  const FormatConversion* row = findConversion(format);
  if (row == nullptr) {
    context.log.writeLine("no reader for press format " + std::string(format));
    return false;
  }
  if (row->readback == Readback::kBySubFormat) {
    const std::string_view subFormatReader = diskoraReadFormat(context.diskoraSubFormat);
    if (subFormatReader.empty()) return false;
    return readConsoleFile(context, subFormatReader, pressFile, readbackJob);
  }
  if (row->readback != Readback::kConsoleFile) return false;
  if (!row->hasReader()) {
    context.log.writeLine("no reader for press format " + std::string(row->name));
    return false;
  }
  row->reader(context, pressFile, readbackJob);
  if (!row->alsoReadAs.empty()) {
    readConsoleFile(context, row->alsoReadAs, pressFile, readbackJob);
  }
  return true;
}

}  // namespace kestavo::formats
