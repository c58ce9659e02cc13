/*
 * Tests queryJobName and jobNameFromAnswer against a local test HTTP server, a refusing port and
 * substituted transports. Each test checks the returned name and the lines written to a log file
 * in a temporary folder. The fixture enables an ActivityLog driven by a manual clock, and reads
 * the whole log back as text. Parameterised cases cover edge cases of name extraction. A
 * table-driven test checks that a shared JobDatabaseReport logs each failure once across sequences
 * of outcomes.
 */
#include "jobs/job_name_query.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jobs/test_support.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/http_server_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::jobs {
namespace {

using platform::testing::HttpTestServer;
using platform::testing::RefusingPort;

class JobNameQueryTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so folder_ and clock_ already exist when log_ receives
  // clock_.
  JobNameQueryTest() : log_(clock_) {
    log_.setEnabled(true);
    log_.setLogFile(folder_ / "run.log");
  }

  JobDatabaseSettings settingsFor(int port) const {
    JobDatabaseSettings settings;
    settings.port = port;
    // Both timeouts are shortened from the defaults of 3000 and 5000 ms, so the refused and silent
    // cases finish quickly.
    settings.connectTimeout = std::chrono::milliseconds(1000);
    settings.transferTimeout = std::chrono::milliseconds(1000);
    return settings;
  }

  // A log file that was never written reads as "", so tests that expect no lines still work.
  std::string logText() const { return platform::readFile(folder_ / "run.log").value_or(""); }

  platform::TempFolderForTests folder_;
  platform::ManualClock clock_;
  log::ActivityLog log_;
};

struct AnswerCase {
  const char* answer;
  const char* name;
};

class JobNameAnswerTest : public JobNameQueryTest,
                          public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(JobNameAnswerTest, NameIsTakenFromTheAnswerAndAnEmptyOneIsLogged) {
  const AnswerCase& c = GetParam();
  HttpTestServer server(HttpTestServer::okAnswer(c.answer));

  const std::string name = queryJobName(settingsFor(server.port()), log_);

  EXPECT_EQ(name, c.name);
  // The whole answer must follow the prefix; for answer "" the bare prefix is what is searched
  // for.
  const bool logged =
      logText().find(std::string("empty job name from couch ") + c.answer) != std::string::npos;
  // The empty-name line must appear exactly when the name is empty, including for a well-formed
  // answer with "" as the name.
  EXPECT_EQ(logged, name.empty()) << logText();
  // An answered request never logs a connection failure, even when the name is empty.
  EXPECT_EQ(logText().find("Connection to Server Failed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, JobNameAnswerTest,
    ::testing::Values(
        AnswerCase{R"({"_id":"press-solvane","_rev":"7-a1","currentjob_jdf_name":"Job 4711",)"
                   R"("state":"printing"})",
                   "Job 4711"},
        // The name ends at the next double quote, even an escaped one.
        AnswerCase{R"({"_id":"p","currentjob_jdf_name":"Say \"hi\" job"})", "Say \\"},
        AnswerCase{R"({"_id":"p","currentjob_jdf_name":""})", ""},
        AnswerCase{R"({"_id":"p","state":"idle"})", ""},
        // Only a member that follows another one is found.
        AnswerCase{R"({"currentjob_jdf_name":"First"})", ""},
        // Cut off inside the name: no closing quote, no name.
        AnswerCase{R"({"_id":"p","currentjob_jdf_name":"Half)", ""},
        AnswerCase{"", ""}));

TEST_F(JobNameQueryTest, AsksForTheJobDocumentWithTheConfiguredLogin) {
  HttpTestServer server(HttpTestServer::okAnswer(R"({"_id":"p","currentjob_jdf_name":"J"})"));
  JobDatabaseSettings settings = settingsFor(server.port());
  settings.user = "user";
  settings.password = "secret";

  EXPECT_EQ(queryJobName(settings, log_), "J");

  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  // rfind from position 0 tests that the request starts with this line.
  EXPECT_EQ(request.rfind("GET /solvane-central/press-solvane HTTP/1.1\r\n", 0), 0u) << request;
  // The expected header carries the Basic encoding of the test's user and password set above.
  EXPECT_NE(request.find("\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos)
      << request;
}

TEST_F(JobNameQueryTest, UnreachableDatabaseIsLoggedWithoutThePassword) {
  RefusingPort port;

  EXPECT_EQ(queryJobName(settingsFor(port.port()), log_), "");

  const std::string text = logText();
  // Without a report, a refused connection logs both the failure and the empty-name line.
  EXPECT_NE(text.find(") Connection to Server Failed"), std::string::npos) << text;
  EXPECT_NE(text.find(") empty job name from couch "), std::string::npos) << text;
  // The default password must not leak into the log through the error text.
  EXPECT_EQ(text.find("marbled"), std::string::npos) << text;
}

TEST_F(JobNameQueryTest, SilentDatabaseCostsOnlyTheTimeOut) {
  // The server sends nothing, so the query waits out the one-second transfer timeout and must log
  // a failure.
  HttpTestServer server("");

  EXPECT_EQ(queryJobName(settingsFor(server.port()), log_), "");

  EXPECT_NE(logText().find("Connection to Server Failed"), std::string::npos) << logText();
}

TEST_F(JobNameQueryTest, TransportCanBeReplacedAndSeesTheSettings) {
  JobDatabaseSettings settings;
  platform::HttpRequest seen;
  const auto transport = [&](const platform::HttpRequest& request) {
    seen = request;
    platform::HttpResponse response;
    response.ok = true;
    response.status = 200;
    response.body = R"({"_id":"p","currentjob_jdf_name":"Via transport"})";
    return response;
  };

  // Default settings are used, so the captured request shows the defaults passed through
  // unchanged.
  EXPECT_EQ(queryJobName(settings, log_, transport), "Via transport");
  EXPECT_EQ(seen.host, "127.0.0.1");
  EXPECT_EQ(seen.port, 5984);
  EXPECT_EQ(seen.path, "/solvane-central/press-solvane");
  EXPECT_EQ(seen.query, "");
  EXPECT_EQ(seen.body, "");
  EXPECT_FALSE(seen.deleteVerb);
  EXPECT_EQ(seen.user, "solvane");
  EXPECT_EQ(seen.password, "marbled");
}

// A database that is not there fails every query; the log says so once, and again only
// when something changes.
TEST_F(JobNameQueryTest, AFailureIsLoggedOnceUntilItChangesOrTheDatabaseAnswers) {
  constexpr int kRefused = 7;   // the client library's "could not connect"
  constexpr int kTimedOut = 28;  // its "timed out"
  constexpr int kAnswer = 0;
  struct Case {
    const char* what;
    std::vector<int> outcomes;  // kAnswer, or a failure code
    std::vector<std::string> lines;
  };
  const std::string failed = "Connection to Server Failed: failure ";
  const std::string empty = "empty job name from couch ";
  const std::string again = "Connection to Server works again";
  // For example, "fail, other failure" logs code 7, then code 28 because it differs, with an
  // empty-name line after each; repeats of 7 add nothing.
  const Case cases[] = {
      {"fail, fail, fail", {kRefused, kRefused, kRefused}, {failed + "7", empty}},
      {"fail, answer", {kRefused, kAnswer}, {failed + "7", empty, again}},
      {"fail, other failure", {kRefused, kTimedOut}, {failed + "7", empty, failed + "28", empty}},
      {"fail, answer, fail", {kRefused, kAnswer, kRefused},
       {failed + "7", empty, again, failed + "7", empty}},
      {"answers only", {kAnswer, kAnswer}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no log file and a fresh report, so it sees only its own lines.
    std::filesystem::remove(folder_ / "run.log");
    JobDatabaseReport report;
    for (const int outcome : c.outcomes) {
      const auto transport = [outcome](const platform::HttpRequest&) {
        platform::HttpResponse response;
        response.ok = outcome == kAnswer;
        response.status = response.ok ? 200 : 0;
        // The text differs from call to call, as libcurl's "after N ms" does.
        static int calls = 0;
        response.error = response.ok ? "" : "failure " + std::to_string(outcome) + " after " +
                                                std::to_string(++calls) + " ms";
        response.failureCode = outcome;
        response.body = response.ok ? R"({"_id":"p","currentjob_jdf_name":"J"})" : "";
        return response;
      };
      // The transport replaces the network, so the default address and port are never contacted.
      EXPECT_EQ(queryJobName(JobDatabaseSettings{}, log_, transport, &report),
                outcome == kAnswer ? "J" : "");
    }
    std::vector<std::string> lines;
    for (const std::string& line : testing::logTexts(folder_ / "run.log")) {
      // The time-out figures are the library's; the line says which failure it was.
      lines.push_back(line.substr(0, line.find(" after ")));
    }
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace kestavo::jobs
