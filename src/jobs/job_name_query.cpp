#include "jobs/job_name_query.h"

#include "log/log_excerpt.h"

namespace kestavo::jobs {

std::string jobNameFromAnswer(std::string_view answer) {
  constexpr std::string_view kMember = ",\"currentjob_jdf_name\":\"";
  const std::size_t at = answer.find(kMember);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + kMember.size();
  const std::size_t end = answer.find('"', start);
  // A name without its closing quote is a cut-off answer, not a name.
  if (end == std::string_view::npos) return {};
  return std::string(answer.substr(start, end - start));
}

std::string queryJobName(const JobDatabaseSettings& settings, log::ActivityLog& log,
                         const platform::HttpTransport& transport) {
  platform::HttpRequest request;
  request.host = settings.address;
  request.port = settings.port;
  request.path = kJobDocumentPath;
  request.user = settings.user;
  request.password = settings.password;
  request.connectTimeout = settings.connectTimeout;
  request.transferTimeout = settings.transferTimeout;

  const platform::HttpResponse response =
      transport ? transport(request) : platform::httpCall(request);
  if (!response.ok) log.writeLine("Connection to Server Failed: " + response.error);

  std::string name = jobNameFromAnswer(response.body);
  if (name.empty()) {
    log.writeLine("empty job name from couch " + log::logExcerpt(response.body));
  }
  return name;
}

}  // namespace kestavo::jobs
