#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/http_server_for_tests.h"

namespace kestavo::platform {
namespace {

using testing::HttpTestServer;
using testing::RefusingPort;

HttpRequest requestTo(int port) {
  HttpRequest request;
  request.host = "127.0.0.1";
  request.port = port;
  request.path = "/solvane-central/press-solvane";
  request.connectTimeout = std::chrono::milliseconds(1000);
  request.transferTimeout = std::chrono::milliseconds(1000);
  return request;
}

std::vector<std::string> headLines(const std::string& request) {
  std::vector<std::string> lines;
  const std::string head = request.substr(0, request.find("\r\n\r\n"));
  std::size_t start = 0;
  while (start <= head.size()) {
    const std::size_t end = std::min(head.find("\r\n", start), head.size());
    lines.push_back(head.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string bodyOf(const std::string& request) {
  return request.substr(request.find("\r\n\r\n") + 4);
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(HttpCallTest, GetSendsHeaderBlockInOrderWithBasicAuthAndCollectsAnswer) {
  HttpTestServer server(HttpTestServer::okAnswer("{\"a\":1}"));
  HttpRequest request = requestTo(server.port());
  request.user = "solvane";
  request.password = "marbled";

  const HttpResponse response = httpCall(request);

  EXPECT_TRUE(response.ok) << response.error;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "{\"a\":1}");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::vector<std::string> lines = headLines(server.requests()[0]);
  EXPECT_EQ(lines[0], "GET /solvane-central/press-solvane HTTP/1.1");
  EXPECT_TRUE(hasLine(lines, "Authorization: Basic c29sdmFuZTptYXJibGVk"));

  // Only our block may speak of these names, exactly as listed, duplicates included.
  std::vector<std::string> blockLines;
  for (const std::string& line : lines) {
    const std::string name = line.substr(0, line.find(':') + 1);
    for (const std::string& wanted : httpHeaderBlock()) {
      if (wanted.compare(0, name.size(), name) == 0 && !name.empty()) {
        blockLines.push_back(line);
        break;
      }
    }
  }
  EXPECT_EQ(blockLines, httpHeaderBlock());
}

struct VerbCase {
  std::string query;
  std::string body;
  bool deleteVerb;
  std::string requestLine;
};

class HttpVerbTest : public ::testing::TestWithParam<VerbCase> {};

TEST_P(HttpVerbTest, VerbAndObjectFollowBodyQueryAndDeleteFlag) {
  const VerbCase& c = GetParam();
  HttpTestServer server(HttpTestServer::okAnswer(""));
  HttpRequest request = requestTo(server.port());
  request.path = "/db/doc";
  request.query = c.query;
  request.body = c.body;
  request.deleteVerb = c.deleteVerb;

  const HttpResponse response = httpCall(request);

  EXPECT_TRUE(response.ok) << response.error;
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(headLines(server.requests()[0])[0], c.requestLine);
  EXPECT_EQ(bodyOf(server.requests()[0]), c.body);
  EXPECT_FALSE(hasLine(headLines(server.requests()[0]), "Expect: 100-continue"));
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, HttpVerbTest,
    ::testing::Values(VerbCase{"", "", false, "GET /db/doc HTTP/1.1"},
                      VerbCase{"rev=2", "", false, "GET /db/doc?rev=2 HTTP/1.1"},
                      VerbCase{"", std::string(3000, 'x'), false, "POST /db/doc HTTP/1.1"},
                      VerbCase{"rev=2", "", true, "DELETE /db/doc?rev=2 HTTP/1.1"},
                      VerbCase{"", "{}", true, "DELETE /db/doc HTTP/1.1"}));

TEST(HttpCallTest, ErrorStatusIsAnAnswerNotAFailure) {
  HttpTestServer server(
      "HTTP/1.1 404 Object Not Found\r\nContent-Length: 21\r\nConnection: close\r\n\r\n"
      "{\"error\":\"not_found\"}");
  const HttpResponse response = httpCall(requestTo(server.port()));
  EXPECT_TRUE(response.ok) << response.error;
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body, "{\"error\":\"not_found\"}");
}

// The job database is asked with its password: an answer that points elsewhere is not
// followed, so the Authorization header goes nowhere but to the configured peer.
TEST(HttpCallTest, ARedirectIsTheAnswerAndIsNotFollowed) {
  HttpTestServer elsewhere(HttpTestServer::okAnswer("{\"name\":\"elsewhere\"}"));
  for (const int status : {301, 302, 303, 307, 308}) {
    HttpTestServer server("HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: http://127.0.0.1:" +
                          std::to_string(elsewhere.port()) +
                          "/collect\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    HttpRequest request = requestTo(server.port());
    request.user = "kestavo";
    request.password = "secret";
    const HttpResponse response = httpCall(request);
    EXPECT_TRUE(response.ok) << status << ": " << response.error;
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(server.requests().size(), 1u) << status;
  }
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(HttpCallTest, RefusedConnectionFailsWithoutAnswer) {
  RefusingPort port;
  const HttpResponse response = httpCall(requestTo(port.port()));
  EXPECT_FALSE(response.ok);
  EXPECT_EQ(response.status, 0);
  EXPECT_TRUE(response.body.empty());
  EXPECT_FALSE(response.error.empty());
}

TEST(HttpCallTest, PeerThatNeverAnswersEndsInFailure) {
  HttpTestServer server("");  // accepts, reads, stays silent
  const HttpResponse response = httpCall(requestTo(server.port()));
  EXPECT_FALSE(response.ok);
  EXPECT_TRUE(response.body.empty());
  EXPECT_FALSE(response.error.empty());
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(HttpCallTest, AnswerWithTooFewBytesIsAFailure) {
  HttpTestServer server("HTTP/1.1 200 OK\r\nContent-Length: 50\r\nConnection: close\r\n\r\nshort");
  const HttpResponse response = httpCall(requestTo(server.port()));
  EXPECT_FALSE(response.ok);
  EXPECT_TRUE(response.body.empty());
}

TEST(HttpCallTest, ProgressTextsFollowTheStagesOfTheRequest) {
  HttpTestServer server(HttpTestServer::okAnswer("x"));
  std::vector<std::string> texts;
  const HttpResponse response =
      httpCall(requestTo(server.port()), [&](const std::string& text) { texts.push_back(text); });
  ASSERT_TRUE(response.ok) << response.error;

  const std::vector<std::string> stages = {
      "Connecting to socket address", "Connected to socket address", "Sending request...",
      "Request sent",                 "Response received",           "Request complete"};
  auto from = texts.begin();
  for (const std::string& stage : stages) {
    from = std::find(from, texts.end(), stage);
    ASSERT_NE(from, texts.end()) << "missing or out of order: " << stage;
  }
  EXPECT_EQ(texts.back(), "Request complete");
}

TEST(HttpCallTest, FailedRequestReportsItsErrorCodeAsLastProgressText) {
  RefusingPort port;
  std::vector<std::string> texts;
  httpCall(requestTo(port.port()), [&](const std::string& text) { texts.push_back(text); });
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().rfind("Request complete, dwResult = 00000000, dwError = ", 0), 0u)
      << texts.back();
}

}  // namespace
}  // namespace kestavo::platform
