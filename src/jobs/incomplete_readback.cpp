#include "jobs/incomplete_readback.h"

#include <mutex>

namespace kestavo::jobs {

std::string incompleteReadbackText(const std::vector<int>& missingUnits) {
  std::string text = missingUnits.size() == 1 ? "readback incomplete: unit "
                                              : "readback incomplete: units ";
  for (std::size_t i = 0; i < missingUnits.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(missingUnits[i]);
  }
  return text + " missing";
}

void reportIncompleteReadback(log::ActivityLog& log, const std::vector<int>& missingUnits) {
  const std::string text = incompleteReadbackText(missingUnits);
  std::lock_guard lock(log.logLock());
  log.writeLine(text);
  log.setStatus("not transfered", text);
}

}  // namespace kestavo::jobs
