// Asks Solvane's job database for the name of the current job.
#ifndef KESTAVO_JOBS_JOB_NAME_QUERY_H_
#define KESTAVO_JOBS_JOB_NAME_QUERY_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "log/activity_log.h"
#include "platform/http_client.h"

namespace kestavo::jobs {

// Where the job database listens and how to log in. The values come from the
// configuration; the defaults are those of a standard installation.
struct JobDatabaseSettings {
  std::string address = "127.0.0.1";
  int port = 5984;
  std::string user = "solvane";
  std::string password = "marbled";
  std::chrono::milliseconds connectTimeout{3000};
  std::chrono::milliseconds transferTimeout{5000};
};

inline constexpr char kJobDocumentPath[] = "/solvane-central/press-solvane";

// The value of the member "currentjob_jdf_name" of a database answer: the text after
// ,"currentjob_jdf_name":" up to the next double quote; empty when the member is not
// there. An escaped quote inside the name ends it.
std::string jobNameFromAnswer(std::string_view answer);

// What the log has been told about reaching the job database. An installation without
// a job database fails every query, and every job asks twice; so a failure is logged
// once, and again only when the database fails in another way or answers again.
class JobDatabaseReport {
 public:
  enum class Say { kNothing, kFailure, kWorksAgain };
  // What to log for this outcome of a query, remembering it for the next.
  Say note(const platform::HttpResponse& response);

 private:
  // The failure last logged; empty while the database answers (or has not failed yet).
  std::optional<int> reportedFailure_;
};

// GETs the job document and answers the job name, or empty text. An unreachable or
// silent database logs "Connection to Server Failed" with the reason; an empty name
// logs "empty job name from couch " followed by the whole answer. With a `report`, a
// failure that repeats the one last logged logs neither line, and the first answer
// after a failure logs "Connection to Server works again"; without one, every failure
// is logged.
std::string queryJobName(const JobDatabaseSettings& settings, log::ActivityLog& log,
                         const platform::HttpTransport& transport = {},
                         JobDatabaseReport* report = nullptr);

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_JOB_NAME_QUERY_H_
