/*
 * Checks the send route table against an independent list of served formats and against the format
 * table and conversion dispatch, so that a row added, dropped or changed in one place but not the
 * others fails a test. The expected list is built once into a function-local static map from name
 * to action and resultCounts. The first test counts rows per expected name and checks the lookup,
 * the second walks every route, the third covers case and misses.
 */
#include "cycle/send_routes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/press_format_table.h"
#include "formats/console_dispatch.h"

namespace kestavo::cycle {
namespace {

// The formats a send serves and whether the writer's answer counts, as the send must
// treat them.
const std::map<std::string, std::pair<SendAction, bool>>& expectedRoutes() {
  using A = SendAction;
  // Filled by an immediately called lambda, so the map is built on first use and then shared by
  // every test.
  static const std::map<std::string, std::pair<SendAction, bool>> routes = [] {
    std::map<std::string, std::pair<SendAction, bool>> r;
    // Console writers whose answer is not reported.
    for (const char* name : {"AP Maschinen(*.iap)", "GMI (*.xml)", "KBA (*.xml)", "Goss(*.OFF)",
                             "Goss(*.INI)", "Goss(*.DAT)", "Goss(*.FDW)", "Epg(*.Job)",
                             "Epg(*.epg)", "Miller", "QuickMaster DI"}) {
      r[name] = {A::kConsoleWriter, false};
    }
    for (const char* name :
         {"MGF(*.mgf)", "Manugraf (*.ink)", "Sakurai (*.sc3)", "Demia (*.dma)", "Komori (*.pq0)",
          "Imer (*.ddf)", "Komori (pq4)", "RyobiBMP(*.ry4)", "Boma DWD(*.dwd)", "Ryobi(*.rz4)",
          "Ryobi(*.rm1)", "Perretta(*.fs2200)", "Mitsubishi(*.rep)", "Tgc Grafitel(*.$$$)",
          "Ryobi(*.ryo)", "Akyiama (*.acc)", "Harris REC2(*.00X)", "Harris REC2(*.00Y)",
          "Ryobi(*.rh4)", "Ryobi(*.dem)", "Ryobi(*.ry4)", "Ryobi(*.mcn)", "Eltromat(*.eltromat)",
          "Eltromat(*.elt)", "Eltromat(*.db)", "KBA Sheetfed(*.col) v1",
          "KBA Sheetfed(*.col) v2", "KBA Web(*.col)", "KBA Sheetfed(*.gro)", "Perretta",
          "GMI(*.j0l)", "Hamada", "Shinohara (.sid)", "KBA Performa(*.wrk)"}) {
      // Console writers whose true answer sets the status and logs the send.
      r[name] = {A::kConsoleWriter, true};
    }
    r["Diskora v2"] = {A::kNothing, false};
    r["M\xC3\xBCller Martini"] = {A::kMullerMartiniWriter, false};
    r["TarnCard,TarnStrip, Diskora"] = {A::kCardLink, false};
    r["SerBoard Strip"] = {A::kSerialBoard, false};
    return r;
  }();
  return routes;
}

// Only names in the expected list are checked here, so an extra row missing from the list is
// caught by neither this test nor the next.
TEST(SendRoutesTest, EveryServedFormatHasExactlyOneRouteWithItsAction) {
  for (const auto& [name, expected] : expectedRoutes()) {
    SCOPED_TRACE(name);
    int rows = 0;
    for (const SendRoute& route : sendRoutes()) {
      // Exact, case-sensitive comparison: two rows differing only in case would count as separate
      // names here, though lookup ignores case.
      if (route.format == name) ++rows;
    }
    EXPECT_EQ(rows, 1);
    const SendRoute* route = findSendRoute(name);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->action, expected.first);
    EXPECT_EQ(route->resultCounts, expected.second);
  }
}

// Every route must name a known format, but only writer rows need a conversion; card, serial-board
// and do-nothing rows skip that check.
TEST(SendRoutesTest, RoutesNameKnownFormatsWhoseWritersTheFormatDispatchFinds) {
  for (const SendRoute& route : sendRoutes()) {
    SCOPED_TRACE(std::string(route.format));
    EXPECT_NE(config::findFormat(route.format), nullptr);
    if (route.action == SendAction::kConsoleWriter ||
        route.action == SendAction::kMullerMartiniWriter) {
      const formats::FormatConversion* conversion = formats::findConversion(route.format);
      ASSERT_NE(conversion, nullptr);
      EXPECT_EQ(conversion->writerResultCounts, route.resultCounts);
    }
  }
}

TEST(SendRoutesTest, FindsFormatsIgnoringCaseAndNothingForUnservedOnes) {
  ASSERT_NE(findSendRoute("hamada"), nullptr);
  // The found row keeps the table's spelling, not the query's.
  EXPECT_EQ(findSendRoute("hamada")->format, "Hamada");
  EXPECT_EQ(findSendRoute("Mitsubishi(*.krp)"), nullptr);
  EXPECT_EQ(findSendRoute(""), nullptr);
}

}  // namespace
}  // namespace kestavo::cycle
