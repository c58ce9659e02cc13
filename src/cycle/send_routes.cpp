/*
 * Maps each press format's display name to how a send delivers the job and whether the writer's
 * answer is reported. The rows live in one constant array of string views over literals, so the
 * span from sendRoutes() and the pointers from findSendRoute() stay valid for the whole program.
 * Lookup hands the array and the format member to platform::findIgnoringCase, so callers may pass
 * any ASCII case of a name.
 */
#include "cycle/send_routes.h"

#include "platform/text.h"

namespace kestavo::cycle {

namespace {

using A = SendAction;

// Builds the common row, a console writer with the given resultCounts; rows that deliver some
// other way are spelled out in full below.
constexpr SendRoute writer(std::string_view format, bool resultCounts) {
  return SendRoute{format, A::kConsoleWriter, resultCounts};
}

// Each display name should appear exactly once: send_routes_test compares this table with its own
// list, and it requires every writer row to have a conversion whose writerResultCounts equals
// resultCounts, so a change here must be made there too.
const SendRoute kSendRoutes[] = {
    writer("AP Maschinen(*.iap)", false),
    writer("GMI (*.xml)", false),
    writer("KBA (*.xml)", false),
    writer("Goss(*.OFF)", false),
    writer("Goss(*.INI)", false),
    writer("Goss(*.DAT)", false),
    writer("Goss(*.FDW)", false),
    writer("Epg(*.Job)", false),
    // Written and delivered by the floppy-emulator cycle.
    {"Diskora v2", A::kNothing, false},
    writer("MGF(*.mgf)", true),
    writer("Manugraf (*.ink)", true),
    writer("Sakurai (*.sc3)", true),
    writer("Demia (*.dma)", true),
    writer("Komori (*.pq0)", true),
    writer("Imer (*.ddf)", true),
    writer("Komori (pq4)", true),
    writer("RyobiBMP(*.ry4)", true),
    writer("Boma DWD(*.dwd)", true),
    writer("Ryobi(*.rz4)", true),
    writer("Ryobi(*.rm1)", true),
    writer("Perretta(*.fs2200)", true),
    writer("Mitsubishi(*.rep)", true),
    writer("Tgc Grafitel(*.$$$)", true),
    writer("Ryobi(*.ryo)", true),
    writer("Akyiama (*.acc)", true),
    writer("Harris REC2(*.00X)", true),
    writer("Harris REC2(*.00Y)", true),
    writer("Ryobi(*.rh4)", true),
    writer("Ryobi(*.dem)", true),
    writer("Ryobi(*.ry4)", true),
    writer("Ryobi(*.mcn)", true),
    writer("Eltromat(*.eltromat)", true),
    writer("Eltromat(*.elt)", true),
    writer("Eltromat(*.db)", true),
    writer("KBA Sheetfed(*.col) v1", true),
    writer("KBA Sheetfed(*.col) v2", true),
    writer("KBA Web(*.col)", true),
    writer("KBA Sheetfed(*.gro)", true),
    writer("Epg(*.epg)", false),
    writer("Miller", false),
    {"M\xC3\xBCller Martini", A::kMullerMartiniWriter, false},
    writer("Perretta", true),
    writer("GMI(*.j0l)", true),
    writer("Hamada", true),
    writer("Shinohara (.sid)", true),
    writer("QuickMaster DI", false),
    {"TarnCard,TarnStrip, Diskora", A::kCardLink, false},
    {"SerBoard Strip", A::kSerialBoard, false},
    writer("KBA Performa(*.wrk)", true),
    // The job command itself went to the FTP server before the job was read.
    {"TarnMix", A::kNothing, false},
};

}  // namespace

// The span views the static array directly; no copy is made.
std::span<const SendRoute> sendRoutes() { return kSendRoutes; }

// The header promises nullptr for a name no row serves; the test checks this for an unlisted
// extension and for the empty string.
const SendRoute* findSendRoute(std::string_view format) {
  return platform::findIgnoringCase(sendRoutes(), format, &SendRoute::format);
}

}  // namespace kestavo::cycle
