// The main window's fields that travel with the current job: what the job reader
// learns about the document and what the press connection settings say about the press.
#ifndef KESTAVO_JOBS_JOB_STATE_H_
#define KESTAVO_JOBS_JOB_STATE_H_

#include <string>

namespace kestavo::jobs {

struct JobState {
  // DescriptiveName of the current job, shown in the window and written to the log.
  std::string jobName;
  // The job document has exactly two side partitions.
  bool twoSided = false;
  // Units 0 .. frontUnitCount - 1 of sendJob print on the front, the rest on the back.
  int frontUnitCount = 0;
  int pressUnits = 4;
  int pressKeys = 16;
  // 1 when front and back are served as two consoles.
  int dualConsole = 0;
  // Side of the readback in progress: 0 front, 1 back, -1 both or unspecified.
  int transferSide = -1;
  // The job command being handled is "job.xml" or "job_f.xml" (false for "job_b.xml").
  bool frontCommand = true;
};

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_JOB_STATE_H_
