/*
 * Tests of the status page: each test builds a RunView by hand, renders it with statusPage or asks
 * linkHealth, then searches the HTML for fixed markup. The tests check several things: failed
 * transfers are marked by word and by class and listed newest first, text is escaped, the page
 * title carries the overall state, a link's warning sits in its health row, and durationText turns
 * an age into words.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/transfer_history.h"
#include "web/link_health.h"
#include "web/pages.h"

namespace kestavo::web {
namespace {

// Builds an event whose display time and route are fixed; only unixSeconds varies, so order and
// age come from `at`.
log::TransferEvent event(const std::string& job, const char* result, std::int64_t at,
                         const std::string& reason = "") {
  log::TransferEvent e;
  e.unixSeconds = at;
  e.at = "2026-03-04 05:06:07";
  e.jobName = job;
  e.route = "Hamada";
  e.result = result;
  e.reason = reason;
  return e;
}

std::string titleOf(const std::string& page) {
  // Seven is the length of "<title>", so the title text starts right after the tag.
  const std::size_t start = page.find("<title>") + 7;
  return page.substr(start, page.find("</title>") - start);
}

TEST(StatusPage, AFailedTransferStandsOutByWordAndColourNewestFirst) {
  RunView run;
  run.running = true;
  run.nowUnixSeconds = 1000;
  // The failing event is later and last in the vector, so it must appear above the good one for
  // the page to read newest first.
  run.transfers = {event("Good <job>", log::kTransferred, 800),
                   event("Bad job", log::kNotTransferred, 990, "job has 2 units, press has 4")};
  const std::string page = statusPage(run, "t");

  const std::size_t failed = page.find("<tr class=\"transfer failed\">");
  const std::size_t good = page.find("<tr class=\"transfer\">");
  ASSERT_NE(failed, std::string::npos) << page;
  ASSERT_NE(good, std::string::npos) << page;
  EXPECT_LT(failed, good);
  EXPECT_NE(page.find("<strong class=\"failed-mark\">FAILED</strong> not transfered: job has 2 "
                      "units, press has 4"),
            std::string::npos);
  // The angle brackets in the job name must arrive escaped, never as raw markup.
  EXPECT_NE(page.find("Good &lt;job&gt;"), std::string::npos);
  EXPECT_EQ(page.find("Good <job>"), std::string::npos);
  EXPECT_EQ(titleOf(page), "Running, FAILING - Kestavo - Status");
  // The last success is 1000 - 800 = 200 s before now, written as 3 min 20 s.
  EXPECT_NE(page.find("<span id=\"last-success\">3 min 20 s ago"), std::string::npos) << page;
}

TEST(StatusPage, TheLinkHealthFollowsTheLinksAndTheLastTransfer) {
  struct Case {
    const char* what;
    std::vector<LinkView> links;
    std::vector<log::TransferEvent> transfers;
    std::vector<std::string> states;  // per link shown
    std::string title;
  };
  const LinkView cardUp{"card", "Console card", "front card connected", {"(t) S => C 01"}};
  const LinkView cardDown{"card", "Console card", "front card connected, back card not connected", {}};
  const LinkView unused{"serial", "Serial board", "not used by the press format", {}};
  const LinkView boxOff{"switchbox", "Switch box", "off (SWITCHBOX_CONTROL)", {}};
  // The first case shows one state for three links, so a link that is not used or switched off
  // gets no state of its own. With no such link, the fourth case still expects one connected
  // state. A failed last event gives FAILING even with the card up, and of two events only the
  // later one counts.
  const std::vector<Case> cases = {
      {"card up", {cardUp, unused, boxOff}, {event("a", log::kTransferred, 1)}, {kConnected},
       "Running, connected"},
      {"one card down", {cardDown, unused}, {}, {kNotConnected}, "Running, not connected"},
      {"card up but the last send failed", {cardUp}, {event("a", log::kNotTransferred, 1)},
       {kFailing}, "Running, FAILING"},
      {"console files, nothing yet", {unused, boxOff}, {}, {kConnected}, "Running, connected"},
      {"console files, last readback failed", {unused},
       {event("a", log::kTransferred, 1), event("a", log::kNotTransferred, 2)}, {kFailing},
       "Running, FAILING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunView run;
    run.running = true;
    run.format = "Hamada";
    run.links = c.links;
    run.transfers = c.transfers;
    std::vector<std::string> states;
    for (const LinkHealth& link : linkHealth(run)) states.push_back(link.state);
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(titleOf(statusPage(run, "t")), c.title + " - Kestavo - Status");
  }
}

// A link's warning stays in view beside its state, whatever the log has said since.
TEST(StatusPage, ALinksWarningIsShownWithItsHealth) {
  RunView run;
  run.running = true;
  run.format = "FTP";
  LinkView ftp{"ftp", "FTP server", "connected", {"(t) ftp uploaded:job.ppf"}};
  ftp.warning = "the FTP server does not offer TLS; the password was sent in clear";
  run.links = {ftp};
  const std::string page = statusPage(run, "t");
  // Searching from this row's start ties the warning to the ftp health row rather than to earlier
  // text.
  const std::size_t row = page.find("<tr id=\"health-ftp\">");
  ASSERT_NE(row, std::string::npos) << page;
  EXPECT_NE(page.find("ftp uploaded:job.ppf<br><strong class=\"health-warning\">the FTP server "
                      "does not offer TLS; the password was sent in clear</strong></td></tr>",
                      row),
            std::string::npos)
      << page;
  // The warning does not lower the link's state.
  EXPECT_EQ(linkHealth(run).front().state, kConnected);
}

TEST(StatusPage, DurationsReadAsAPersonWouldSayThem) {
  EXPECT_EQ(durationText(45), "45 s");
  // 192 s is 3 min 12 s and 7500 s is 2 h 5 min. Once hours or days appear, the smallest unit is
  // dropped, so at most two units are shown.
  EXPECT_EQ(durationText(192), "3 min 12 s");
  EXPECT_EQ(durationText(7500), "2 h 5 min");
  EXPECT_EQ(durationText(3 * 86400 + 4 * 3600), "3 days 4 h");
  // A clock set back does not make the last transfer lie in the future.
  EXPECT_EQ(durationText(-30), "0 s");
}

}  // namespace
}  // namespace kestavo::web
