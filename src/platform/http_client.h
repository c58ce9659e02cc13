// The HTTP client through which the program talks to web services on the local machine
// (the job database). One blocking request per call, over libcurl.
//
// Every request carries connect and transfer time-outs, so a peer that is down or that
// accepts and never answers holds the caller for a bounded time only. Failures come back
// in the result; nothing is shown to anyone and nothing is thrown.
#ifndef KESTAVO_PLATFORM_HTTP_CLIENT_H_
#define KESTAVO_PLATFORM_HTTP_CLIENT_H_

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kestavo::platform {

struct HttpRequest {
  std::string host = "127.0.0.1";
  int port = 80;
  std::string path;   // "/solvane-central/press-solvane"
  std::string query;  // appended after "?" when not empty
  std::string body;   // a body turns GET into POST
  bool deleteVerb = false;
  std::string user;   // basic authentication when not empty
  std::string password;
  std::chrono::milliseconds connectTimeout{3000};
  // The whole exchange, connection included.
  std::chrono::milliseconds transferTimeout{10000};
};

struct HttpResponse {
  bool ok = false;     // a complete answer arrived (whatever its status code)
  long status = 0;     // the HTTP status code; 0 when no answer arrived
  std::string body;
  std::string error;   // why no answer arrived; empty when ok
  // The client library's code for why no answer arrived (0 when ok). The text may carry
  // figures that differ from call to call ("after 3001 ms"); the code names the kind of
  // failure, so two failures with the same code are the same failure.
  int failureCode = 0;
};

// Receives texts that tell how far a request has come ("Connecting to socket address",
// "Sending request...", "Request sent", "Response received", "Request complete" ...).
using HttpProgress = std::function<void(const std::string&)>;

// The header lines every request carries, in the order they are sent. The duplicate
// names are deliberate: the peers were built against exactly this block.
const std::vector<std::string>& httpHeaderBlock();

// Object = path, then "?" and the query when the query is not empty. Verb: DELETE when
// `deleteVerb`, else POST with a body and GET without. Agent "HttpCall". Answers larger
// than 16 MiB are cut off and reported as a failure.
HttpResponse httpCall(const HttpRequest& request, const HttpProgress& progress = {});

// The shape callers take when they want the transport to be replaceable.
using HttpTransport = std::function<HttpResponse(const HttpRequest&)>;

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_HTTP_CLIENT_H_
