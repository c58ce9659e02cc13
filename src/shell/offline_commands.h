// "kestavo convert" and "kestavo readback": one send or one readback of the running
// connector, done by hand without a running connector, for checking a console's files at
// commissioning time.
//
// Both run the cycle's own send and save (JobSender, PressSaver) in a scratch
// installation of their own: a temporary folder with a data folder, a preset folder, a
// readback folder and a copy of the installed templates. So the result is byte for byte
// what the connector would deliver, and neither the given files nor a live installation
// on the same machine are touched: the job and the console file are copied in first, and
// only the requested output is written where the user said.
#ifndef KESTAVO_SHELL_OFFLINE_COMMANDS_H_
#define KESTAVO_SHELL_OFFLINE_COMMANDS_H_

#include <cstdio>
#include <string>
#include <vector>

namespace kestavo::shell {

// Whether `arguments` (without the program name) start with a command of this file.
bool isOfflineCommand(const std::vector<std::string>& arguments);

// Runs the command; log lines and errors go to `errors`, what was written to `output`.
// Answers the process exit status: 0 done, 1 the conversion failed, 2 bad usage.
//
//   convert --format NAME [--units N] [--keys K] JOB.xml [JOB.xml ...] OUTFOLDER
//   readback --format NAME [--units N] [--keys K] CONSOLEFILE OUT.xml
//
// Several jobs are converted one after the other, each as the only job of its run, in
// one scratch installation; each job's files go into a sub-folder of OUTFOLDER named
// after the job file ("a.xml" -> "a"), and a job that fails does not stop the others
// (status 1).
// The press size defaults to 4 units of 32 keys. `templatesFolder` is where the installed
// templates are (the program folder's "../Templates").
int runOfflineCommand(const std::vector<std::string>& arguments,
                      const std::string& templatesFolder, std::FILE* output,
                      std::FILE* errors);

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_OFFLINE_COMMANDS_H_
