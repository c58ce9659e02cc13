/*
 * Drives OperatorHandlers with plain Request values against a FakeRun, and checks the status,
 * body, location and security policy of each answer. The fixture builds every request at the
 * page's own host with the right path token, so each test changes only the field it is about.
 * pageTokenFrom fetches a page first, as a browser would, to get a page token the handlers issued.
 * The fake records actions and saves; its busy and ending flags stand for a main loop that is
 * occupied and a program that is closing.
 */
#include "web/handlers.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "web/fake_run_for_tests.h"

namespace kestavo::web {
namespace {

// Thirty-two hex characters. The refused cases change its last character or drop it, so the
// comparison must cover the whole token.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";
// Must match the port in the fixture's Host header, or screen answers 421 to every request.
constexpr int kPort = 8087;

class HandlersTest : public ::testing::Test {
 protected:
  // handlers is declared after run, so run is built first and can be passed by reference here. The
  // view holds angle brackets, quotes and an apostrophe so that the page tests can see the
  // escaping.
  HandlersTest() : handlers(kToken, kPort, run) {
    run.shown.running = true;
    run.shown.timerOn = true;
    run.shown.format = "Hamada";
    run.shown.connection = "Not connected";
    run.shown.statusEntries = {{"Transfer", "successful transfered"}};
    run.shown.lastJob = "Job <7>";
    run.shown.lastJobAt = "2026-12-13 08:00:01";
    run.shown.logFile = "/data/Log/20261213_080000.log";
    run.shown.logTail = {"(2026-12-13 08:00:01.5) send job file to press", "<b>x</b>"};
    run.shown.links = {{"card", "Console card", "front card connected", {"(t) S => C (001 B) > FE "}}};
  }

  // A request that passes screen: own host and the right path token, with path being the page's
  // own path after "/t/<token>".
  Request get(std::string path) {
    Request request;
    request.method = "GET";
    request.host = "127.0.0.1:8087";
    request.path = std::move(path);
    request.pathToken = kToken;
    return request;
  }

  // Built on get, so it keeps the host and token and adds only the method and fields.
  Request post(std::string path, FormFields form) {
    Request request = get(std::move(path));
    request.method = "POST";
    request.form = std::move(form);
    return request;
  }

  // The page token of the page `path`, as a browser takes it from the form.
  std::string pageTokenFrom(const std::string& path) {
    // Fetched through handle, so the token comes from the same PageTokens that will later check
    // it.
    const Response page = handlers.handle(get(path));
    std::smatch match;
    const std::regex field("name=\"csrf\" value=\"([0-9a-f]+)\"");
    // EXPECT rather than ASSERT, because gtest's ASSERT needs a function returning void. On a
    // miss, match[1] is empty, and the later post is refused for that reason.
    EXPECT_TRUE(std::regex_search(page.body, match, field)) << page.body;
    return match[1];
  }

  FakeRun run;
  OperatorHandlers handlers;
};

// Each case fails the token check in a different way: no token, a path token off by its last
// character, one character short, or empty; a wrong query token; a wrong path token that the right
// header cannot rescue; and POSTs whose only token is in the query, which counts for GET alone.
TEST_F(HandlersTest, EveryRequestWithoutTheAccessTokenIsRefused) {
  Request bare = get("/");
  bare.pathToken.reset();
  Request wrongPathToken = get("/settings");
  wrongPathToken.pathToken = "0123456789abcdef0123456789abcdee";
  Request shortPathToken = get("/settings");
  shortPathToken.pathToken = std::string(kToken).substr(0, 31);
  Request emptyPathToken = get("/");
  emptyPathToken.pathToken = "";
  Request wrongQuery = get("/");
  wrongQuery.pathToken.reset();
  wrongQuery.queryToken = "nope";
  Request wrongPathRightHeader = get("/");
  wrongPathRightHeader.pathToken = "nope";
  wrongPathRightHeader.tokenHeader = kToken;
  // The page token here is a real one, so only the access token can be the reason for the refusal.
  Request postWithoutToken = post("/quit", {{"csrf", pageTokenFrom("/")}});
  postWithoutToken.pathToken.reset();
  Request postWithQueryToken = postWithoutToken;
  postWithQueryToken.queryToken = kToken;
  for (const Request& request : {bare, wrongPathToken, shortPathToken, emptyPathToken, wrongQuery,
                                 wrongPathRightHeader, postWithoutToken, postWithQueryToken}) {
    // screen and handle must agree, and the refusal must come before any action reaches the run.
    ASSERT_TRUE(handlers.screen(request)) << request.path;
    const Response response = handlers.handle(request);
    EXPECT_EQ(response.status, 403) << request.path;
    EXPECT_EQ(response.body, "access token required");
  }
  EXPECT_TRUE(run.actions.empty());
}

// The page keeps nothing in the browser: an address of the earlier form, or one without
// the closing '/', leads to the page's own, and programs may send the token as a header.
TEST_F(HandlersTest, TheTokenStaysInThePathOfTheAddress) {
  const std::string base = std::string("/t/") + kToken;
  Request earlierForm = get("/links");
  earlierForm.pathToken.reset();
  earlierForm.queryToken = kToken;
  // An empty path is what "/t/<token>" without its closing slash parses to.
  Request withoutSlash = get("");
  for (const Request& request : {earlierForm, withoutSlash}) {
    const Response response = handlers.handle(request);
    EXPECT_EQ(response.status, 303) << request.path;
    EXPECT_EQ(response.location, base + "/") << request.path;
  }

  const std::string token = pageTokenFrom("/");
  const Response stopped = handlers.handle(post("/stop", {{"csrf", token}}));
  EXPECT_EQ(stopped.status, 303);
  EXPECT_EQ(stopped.location, base + "/");

  // With the token in a header there is no token path, so a post's redirect goes to plain "/".
  Request byHeader = get("/");
  byHeader.pathToken.reset();
  byHeader.tokenHeader = kToken;
  EXPECT_EQ(handlers.handle(byHeader).status, 200);
  Request postByHeader = post("/stop", {{"csrf", token}});
  postByHeader.pathToken.reset();
  postByHeader.tokenHeader = kToken;
  const Response stoppedByHeader = handlers.handle(postByHeader);
  EXPECT_EQ(stoppedByHeader.status, 303);
  EXPECT_EQ(stoppedByHeader.location, "/");
}

// Every link, form and request of a page is relative, so that it stays below the
// "/t/<token>/" the page was opened at and never needs the token kept elsewhere.
TEST_F(HandlersTest, EveryLinkAndFormOfEveryPageStaysBelowTheToken) {
  // Matches quoted href, action and src values as well as the log script's fetch call; one of the
  // two groups holds the address.
  const std::regex target("(?:href|action|src)=\"([^\"]*)\"|fetch\\('([^']*)'");
  for (const char* path : {"/", "/settings", "/log", "/links"}) {
    const std::string body = handlers.handle(get(path)).body;
    int targets = 0;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), target);
         it != std::sregex_iterator(); ++it) {
      const std::string address = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      ++targets;
      EXPECT_FALSE(address.empty()) << path;
      // No ':' rules out absolute addresses with a scheme, and no leading '/' rules out
      // root-relative ones; either would leave the token path.
      EXPECT_EQ(address.find(':'), std::string::npos) << path << ": " << address;
      EXPECT_NE(address.front(), '/') << path << ": " << address;
    }
    // At least the four links of the navigation bar, so a page that lost its links cannot pass
    // unnoticed.
    EXPECT_GE(targets, 4) << path;
  }
}

// Name and port must match exactly, except that case in the name is ignored. A missing or
// different port, trailing text or a space, the IPv6 loopback and an empty host are all refused.
TEST_F(HandlersTest, OnlyRequestsToThisPagesOwnHostAreAnswered) {
  const struct {
    const char* host;
    bool served;
  } cases[] = {
      {"127.0.0.1:8087", true},        {"localhost:8087", true},
      {"LocalHost:8087", true},        {"127.0.0.1:8088", false},
      {"127.0.0.1", false},            {"evil.example:8087", false},
      {"127.0.0.1:8087.evil", false},  {"", false},
      {"[::1]:8087", false},           {"localhost:8087 ", false},
  };
  for (const auto& c : cases) {
    Request request = get("/");
    request.host = c.host;
    const Response response = handlers.handle(request);
    EXPECT_EQ(response.status, c.served ? 200 : 421) << c.host;
    EXPECT_EQ(handlers.screen(request).has_value(), !c.served) << c.host;
    Request entry = request;
    entry.pathToken.reset();
    entry.queryToken = kToken;
    // The earlier query-token address is refused by Host before it could be redirected, so no 303
    // carrying the token path goes to a foreign host.
    EXPECT_EQ(handlers.handle(entry).status, c.served ? 303 : 421) << c.host;
  }
}

TEST_F(HandlersTest, OnlyTheLogPagesOwnScriptMayRun) {
  const Response status = handlers.handle(get("/"));
  EXPECT_NE(status.securityPolicy.find("script-src 'none'"), std::string::npos)
      << status.securityPolicy;
  const Response log = handlers.handle(get("/log"));
  std::smatch match;
  // The nonce appears as 32 hex characters in the script tag and must be the one named in that
  // response's policy.
  ASSERT_TRUE(std::regex_search(log.body, match, std::regex("<script nonce=\"([0-9a-f]{32})\">")));
  EXPECT_NE(log.securityPolicy.find("script-src 'nonce-" + match[1].str() + "';"), std::string::npos)
      << log.securityPolicy;
  EXPECT_EQ(log.securityPolicy.find("script-src 'unsafe-inline'"), std::string::npos);
  // A second load gets a different nonce, so the policy of one response does not allow the script
  // of another.
  EXPECT_NE(handlers.handle(get("/log")).securityPolicy, log.securityPolicy);
}

TEST_F(HandlersTest, StatusPageShowsTheRunEscaped) {
  const Response response = handlers.handle(get("/"));
  ASSERT_EQ(response.status, 200);
  // Each fragment finds one field of the view by its id; the quotes and angle brackets from the
  // view must appear as entities.
  for (const char* part :
       {"<td id=\"state\">Running</td>", "<td id=\"timer\">on</td>", "<td id=\"format\">Hamada</td>",
        "<td id=\"connection\">Not connected</td>",
        "<td id=\"status-entries\">Transfer=&quot;successful transfered&quot;</td>",
        "<td id=\"last-job\">Job &lt;7&gt; at 2026-12-13 08:00:01</td>",
        "<td id=\"last-readback\">none yet</td>",
        "<td id=\"log-file\">/data/Log/20261213_080000.log</td>", "<button id=\"start\"",
        "<button id=\"stop\"", "<button id=\"quit\"", "action=\"quit\"", "<meta name=\"csrf\""}) {
    EXPECT_NE(response.body.find(part), std::string::npos) << part;
  }
  run.shown.running = false;
  run.shown.timerOn = false;
  const std::string stopped = handlers.handle(get("/")).body;
  EXPECT_NE(stopped.find("<td id=\"state\">Stopped</td>"), std::string::npos);
  EXPECT_NE(stopped.find("<td id=\"timer\">off</td>"), std::string::npos);

  // A job the press refused is the last transfer, with the reason.
  run.shown.lastJobRefusal = "job has 2 units, press has 4";
  // With a refusal set, the last-job cell keeps the job and time and adds "not transfered:" and
  // the reason.
  const std::string refused = handlers.handle(get("/")).body;
  EXPECT_NE(refused.find("<td id=\"last-job\">Job &lt;7&gt; at 2026-12-13 08:00:01 not "
                         "transfered: job has 2 units, press has 4</td>"),
            std::string::npos)
      << refused;
}

TEST_F(HandlersTest, ButtonsNeedAPageTokenTheServerIssued) {
  // No field, an empty field, and a well-formed value that was never issued all get the same 403.
  for (const FormFields& form : {FormFields{}, FormFields{{"csrf", ""}},
                                 FormFields{{"csrf", "0123456789abcdef0123456789abcdef"}}}) {
    const Response response = handlers.handle(post("/stop", form));
    EXPECT_EQ(response.status, 403);
    EXPECT_EQ(response.body, "page token missing or wrong");
  }
  // A save without a page token is refused in the same way, and neither an action nor a save
  // reaches the run.
  const Response refusedSave =
      handlers.handle(post("/settings", {{"SYNC_DELAY", "30"}}));
  EXPECT_EQ(refusedSave.status, 403);
  EXPECT_TRUE(run.actions.empty());
  EXPECT_EQ(run.saves, 0);

  // One token serves all three posts, so a page token is still accepted after it has been used.
  const std::string token = pageTokenFrom("/");
  for (const char* path : {"/start", "/stop", "/quit"}) {
    const Response response = handlers.handle(post(path, {{"csrf", token}}));
    EXPECT_EQ(response.status, 303) << path;
    EXPECT_EQ(response.location, std::string("/t/") + kToken + "/");
  }
  EXPECT_EQ(run.actions, (std::vector<Action>{Action::kStart, Action::kStop, Action::kQuit}));
}

TEST_F(HandlersTest, SaveAnswersConfigurationSavedOrListsWhatWasRefused) {
  const std::string token = pageTokenFrom("/settings");
  // One value that is not a number, one good value and one markup-like value. Any refusal leaves
  // every setting unchanged, TOWER included, and the refused text is escaped in the answer.
  const Response refused = handlers.handle(
      post("/settings", {{"csrf", token}, {"SYNC_DELAY", "soon"}, {"TOWER", "2"},
                         {"MACHINE_TYPE", "<script>"}}));
  ASSERT_EQ(refused.status, 200);
  EXPECT_NE(refused.body.find("<p id=\"message\" class=\"error\">"), std::string::npos);
  EXPECT_NE(refused.body.find("SYNC_DELAY: a whole number from 0 to 86400"), std::string::npos);
  EXPECT_NE(refused.body.find("MACHINE_TYPE: no text shaped like &lt;NAME&gt;"), std::string::npos);
  EXPECT_EQ(refused.body.find("<script>"), std::string::npos);
  EXPECT_EQ(run.saves, 0);
  EXPECT_EQ(run.shown.settings.TOWER, 1);

  // The same page token is accepted again for the second save.
  const Response saved = handlers.handle(
      post("/settings", {{"csrf", token}, {"SYNC_DELAY", "30"}, {"TOWER", "2"}}));
  EXPECT_NE(saved.body.find("<p id=\"message\">Configuration saved</p>"), std::string::npos);
  EXPECT_EQ(run.saves, 1);
  EXPECT_EQ(run.shown.settings.SYNC_DELAY, 30);
  EXPECT_EQ(run.shown.settings.TOWER, 2);
  EXPECT_NE(saved.body.find("id=\"SYNC_DELAY\" name=\"SYNC_DELAY\" value=\"30\""), std::string::npos);
}

TEST_F(HandlersTest, LogAndLinkPagesShowTheirLinesEscaped) {
  const Response log = handlers.handle(get("/log"));
  // On the page each log line ends in '\n' and is escaped; the tail route returns the same lines
  // raw as plain text.
  EXPECT_NE(log.body.find("<pre id=\"log-tail\">(2026-12-13 08:00:01.5) send job file to press\n"
                          "&lt;b&gt;x&lt;/b&gt;\n</pre>"),
            std::string::npos);
  EXPECT_NE(log.body.find("fetch('log/tail'"), std::string::npos);
  const Response tail = handlers.handle(get("/log/tail"));
  EXPECT_EQ(tail.contentType, "text/plain; charset=utf-8");
  EXPECT_EQ(tail.body, "(2026-12-13 08:00:01.5) send job file to press\n<b>x</b>\n");
  const Response links = handlers.handle(get("/links"));
  EXPECT_NE(links.body.find("front card connected"), std::string::npos);
  EXPECT_NE(links.body.find("S =&gt; C (001 B) &gt; FE"), std::string::npos);
}

// While the main loop is busy the pages still show the run, with what the loop does, and
// every action answers that it did not happen.
TEST_F(HandlersTest, ABusyLoopStillShowsThePagesAndWithdrawsActions) {
  const std::string token = pageTokenFrom("/");
  const std::string settingsToken = pageTokenFrom("/settings");
  // busy makes the fake withdraw actions and saves while view still answers, so the pages keep
  // working.
  run.busy = true;
  run.shown.loopActivity = "reading the card's readback for 12 s";
  const Response status = handlers.handle(get("/"));
  EXPECT_EQ(status.status, 200);
  // The apostrophe comes out as &#39;, the only entity escapeHtml uses for it.
  EXPECT_NE(status.body.find("<td id=\"activity\">reading the card&#39;s readback for 12 s</td>"),
            std::string::npos)
      << status.body;
  for (const char* path : {"/start", "/stop", "/quit"}) {
    const Response response = handlers.handle(post(path, {{"csrf", token}}));
    EXPECT_EQ(response.status, 503) << path;
    EXPECT_EQ(response.body, "busy, try again") << path;
  }
  const Response save =
      handlers.handle(post("/settings", {{"csrf", settingsToken}, {"SYNC_DELAY", "30"}}));
  EXPECT_EQ(save.status, 503);
  EXPECT_EQ(save.body, "busy, try again");
  EXPECT_TRUE(run.actions.empty());
  EXPECT_EQ(run.saves, 0);

  // An empty activity is shown as a fixed placeholder rather than as an empty cell.
  run.shown.loopActivity.clear();
  EXPECT_NE(handlers.handle(get("/")).body.find("<td id=\"activity\">nothing, waiting for work</td>"),
            std::string::npos);
}

TEST_F(HandlersTest, AProgramThatIsEndingAnswersUnavailable) {
  const std::string token = pageTokenFrom("/");
  run.ending = true;
  EXPECT_EQ(handlers.handle(get("/")).status, 503);
  EXPECT_EQ(handlers.handle(post("/start", {{"csrf", token}})).status, 503);
  // An unknown path is 404 before the run is asked for a view, so the ending run does not turn it
  // into 503.
  EXPECT_EQ(handlers.handle(get("/nothing-here")).status, 404);
}

}  // namespace
}  // namespace kestavo::web
