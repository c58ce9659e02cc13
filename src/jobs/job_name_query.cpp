/*
 * Fetches the current job's name from the job database over HTTP and decides what to log about the
 * attempt. queryJobName builds a GET request from the settings and sends it through the given
 * transport or the default HTTP call. It lets an optional JobDatabaseReport decide whether the
 * outcome is news, then extracts the name from the body with jobNameFromAnswer. The report's only
 * state is the failure code last logged, so a single report must be passed to successive queries
 * for repeats to be suppressed.
 */
#include "jobs/job_name_query.h"

#include "log/log_excerpt.h"

namespace kestavo::jobs {

std::string jobNameFromAnswer(std::string_view answer) {
  // The leading comma means a member that opens the object is not found.
  constexpr std::string_view kMember = ",\"currentjob_jdf_name\":\"";
  const std::size_t at = answer.find(kMember);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + kMember.size();
  const std::size_t end = answer.find('"', start);
  // A name without its closing quote is a cut-off answer, not a name.
  if (end == std::string_view::npos) return {};
  // The text is not unescaped: for "Say \"hi\"", the result is `Say \`.
  return std::string(answer.substr(start, end - start));
}

JobDatabaseReport::Say JobDatabaseReport::note(const platform::HttpResponse& response) {
  // A success forgets the remembered failure, and announces recovery only if one was remembered.
  if (response.ok) {
    const bool wasFailing = reportedFailure_.has_value();
    reportedFailure_.reset();
    return wasFailing ? Say::kWorksAgain : Say::kNothing;
  }
  // The comparison holds only when the same code is already stored; a different code is logged and
  // replaces the old one.
  if (reportedFailure_ == response.failureCode) return Say::kNothing;
  reportedFailure_ = response.failureCode;
  return Say::kFailure;
}

std::string queryJobName(const JobDatabaseSettings& settings, log::ActivityLog& log,
                         const platform::HttpTransport& transport, JobDatabaseReport* report) {
  platform::HttpRequest request;
  request.host = settings.address;
  request.port = settings.port;
  request.path = kJobDocumentPath;
  request.user = settings.user;
  request.password = settings.password;
  request.connectTimeout = settings.connectTimeout;
  request.transferTimeout = settings.transferTimeout;

  // An empty transport falls back to the real HTTP call.
  const platform::HttpResponse response =
      transport ? transport(request) : platform::httpCall(request);
  using Say = JobDatabaseReport::Say;
  // Without a report, every failure is kFailure and kWorksAgain never occurs.
  const Say say = report != nullptr ? report->note(response)
                  : response.ok     ? Say::kNothing
                                    : Say::kFailure;
  if (say == Say::kFailure) log.writeLine("Connection to Server Failed: " + response.error);
  if (say == Say::kWorksAgain) log.writeLine("Connection to Server works again");

  // The body is parsed even after a failure; its empty name then leads to the check below.
  std::string name = jobNameFromAnswer(response.body);
  // Without an answer the empty name is the failure's, and said with it.
  if (name.empty() && (response.ok || say == Say::kFailure)) {
    // With a report, three refusals in a row log this line only after the first one, next to its
    // failure line.
    log.writeLine("empty job name from couch " + log::logExcerpt(response.body));
  }
  return name;
}

}  // namespace kestavo::jobs
