// The job database's answer to the job-name query: arbitrary bytes as the body of the
// HTTP reply, the first byte choosing whether the request counts as answered, taken to
// the job name and the log lines about it. Any crash, leak or undefined behaviour is a
// finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "jobs/job_name_query.h"
#include "log/activity_log.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestavo::fuzz::FuzzFiles& files = kestavo::fuzz::FuzzFiles::fresh();
  kestavo::fuzz::InputBytes input(data, size);
  const bool answered = (input.take() & 1) != 0;
  const std::string body(input.rest());

  kestavo::platform::ManualClock clock;
  kestavo::log::ActivityLog log(clock, files.system());
  log.setEnabled(true);
  log.setLogFile(files / "run.log");
  const kestavo::platform::HttpTransport transport =
      [&](const kestavo::platform::HttpRequest&) {
        kestavo::platform::HttpResponse response;
        response.ok = answered;
        response.status = answered ? 200 : 0;
        response.body = body;
        if (!answered) response.error = "connection refused";
        return response;
      };
  const std::string name = kestavo::jobs::queryJobName({}, log, transport);
  if (name != kestavo::jobs::jobNameFromAnswer(body)) __builtin_trap();
  return 0;
}
