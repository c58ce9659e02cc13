#include "jobs/solvane_job_files.h"

#include <gtest/gtest.h>

namespace kestavo::jobs {
namespace {

struct PathCase {
  const char* documents;
  const char* installName;
  const char* currentJob;
};

TEST(SolvaneJobFilesTest, CurrentJobPathIsLowerCasedWithoutKestavoFolder) {
  const PathCase cases[] = {
      {"/home/Ann/Documents", "Press1",
       "/home/ann/documents\\olvar\\press1\\currentjob\\currentjob.xml"},
      // Kestavo's own subfolder of Solvane's folder points back at Solvane's folder.
      {"/home/ann/Documents", "press1\\Kestavo",
       "/home/ann/documents\\olvar\\press1\\currentjob\\currentjob.xml"},
      // An installation named after the program loses that level as well.
      {"/docs", "KESTAVO", "/docs\\olvar\\currentjob\\currentjob.xml"},
      // "kestavo" that is not a folder of its own after a backslash stays.
      {"/home/kestavo/docs", "press1",
       "/home/kestavo/docs\\olvar\\press1\\currentjob\\currentjob.xml"},
      // Nor does a folder whose name only begins with it.
      {"C:\\Temp\\Kestavo-test\\docs", "Press1",
       "c:\\temp\\kestavo-test\\docs\\olvar\\press1\\currentjob\\currentjob.xml"},
      {"C:\\Temp\\Kestavo\\docs", "Press1",
       "c:\\temp\\docs\\olvar\\press1\\currentjob\\currentjob.xml"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(solvaneCurrentJobFile(c.documents, c.installName, "currentjob.xml"), c.currentJob)
        << c.documents << " " << c.installName;
  }
}

TEST(SolvaneJobFilesTest, KeysFileLivesBesideTheCurrentJob) {
  const SolvaneJobFiles files = solvaneJobFiles("/Docs", "Line2");
  EXPECT_EQ(files.currentJob, "/docs\\olvar\\line2\\currentjob\\currentjob.xml");
  EXPECT_EQ(files.currentKeys, "/docs\\olvar\\line2\\currentjob\\currentkeys.xml");
}

}  // namespace
}  // namespace kestavo::jobs
