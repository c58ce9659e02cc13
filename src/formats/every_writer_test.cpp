// Rules that hold for every console writer of the conversion table, run over the whole
// table so that a writer added later is held to them too: names from outside (the job's
// name) neither move a file out of its folder nor add lines to a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/console_dispatch.h"
#include "formats/test_support.h"
#include "platform/files.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;

// Path below the test folder -> content, for every file below `root`.
using FileMap = std::map<std::string, std::string>;

class EveryWriterTest : public ::testing::Test, public ConversionFixture {
 protected:
  EveryWriterTest() {
    // Every installed template where the families look for it: beside the program
    // folder and beside the data folder (both "<folder>/Templates" here), and below the
    // program folder.
    installShippedTemplates();
    platform::makeDirectory(folder / "Data/Temp");
    platform::makeDirectory(folder / "Data/send");
    // Names from the job, not the static names of the configuration.
    configuration.STATIC_NAME = false;
  }

  FileMap filesBelow(const std::string& root) const {
    FileMap files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      const std::string path = entry.path().generic_string();
      files[path.substr(folder.path().size() + 1)] = platform::readFile(path).value_or("");
    }
    return files;
  }

  // Writes a four-unit job named `name` (the send's name and the job name both) with
  // the writer of `format` into `outputFolder`; `keys` are the key texts of its units.
  bool write(const std::string& format, const std::string& name, const std::string& outputFolder,
             const std::vector<std::string>& keys = {"0.1 0.2 0.3", "0.4 0.5 0.6",
                                                     "0.7 0.8 0.9", "1 0 0.5"}) {
    jobs::InkKeyJob job = jobOf(name, {{"Cyan", keys.at(0)}, {"Magenta", keys.at(1)},
                                       {"Yellow", keys.at(2)}, {"Black", keys.at(3)}});
    job.inkSweep = {10, 20, 30, 40};
    jobState.jobName = name;
    ConversionContext into = context();
    into.outputFolder = outputFolder;
    return writeConsoleFile(into, format, job);
  }
};

bool isBelow(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& allowed : folders) {
    if (path.rfind(allowed + "/", 0) == 0) return true;
  }
  return false;
}

TEST_F(EveryWriterTest, ANameThatClimbsOutOfTheFolderStaysInIt) {
  // Whatever stands where an escaping name would point must stay as it is.
  platform::writeFile(folder / "escaped.rep", "not the console's");
  platform::writeFile(folder / "Data/escaped.rep", "not the console's");
  // "Diskora v2" puts the Mitsubishi files into the data folder's "send" instead.
  const std::vector<std::string> allowed = {"Out", "Data/send"};
  for (const char* name : {"../escaped", "..\\escaped", "../../escaped"}) {
    for (const FormatDescriptor& row : formatRegistry()) {
      if (!row.hasWriter()) continue;
      const std::string format(row.name);
      for (const std::string& pressFormat : {format, std::string("Diskora v2")}) {
        SCOPED_TRACE(format + " as " + pressFormat + " named " + name);
        configuration.PRESS_FORMAT = pressFormat;
        for (const std::string& outputFolder : allowed) {
          std::filesystem::remove_all(folder / outputFolder);
          platform::makeDirectory(folder / outputFolder);
        }
        const FileMap before = filesBelow(folder.path());
        EXPECT_TRUE(write(format, name, folder / "Out"));
        const FileMap after = filesBelow(folder.path());
        bool wroteInside = false;
        for (const auto& [path, content] : after) {
          if (isBelow(path, allowed)) {
            wroteInside = true;
            continue;
          }
          if (path == "run.log") continue;
          const auto earlier = before.find(path);
          if (earlier == before.end()) {
            ADD_FAILURE() << "created " << path;
          } else {
            EXPECT_EQ(earlier->second, content) << "changed " << path;
          }
        }
        for (const auto& [path, content] : before) {
          if (!isBelow(path, allowed)) {
            EXPECT_EQ(after.count(path), 1u) << "deleted " << path;
          }
        }
        EXPECT_TRUE(wroteInside);
      }
    }
  }
}

TEST_F(EveryWriterTest, ControlCharactersInTheJobNameAddNoLine) {
  // The same job under a name with line ends and under the name they become: every
  // file comes out byte for byte the same, so no line was added or cut.
  const std::string raw = "Job 7\r\nColor=RAW\x01";
  const std::string replaced = "Job 7__Color=RAW_";
  for (const FormatDescriptor& row : formatRegistry()) {
    if (!row.hasWriter()) continue;
    SCOPED_TRACE(std::string(row.name));
    configuration.PRESS_FORMAT = std::string(row.name);
    const std::size_t index = static_cast<std::size_t>(&row - formatRegistry().data());
    const std::string rawFolder = folder / ("Out/" + std::to_string(index));
    const std::string plainFolder = rawFolder + "-replaced";
    platform::makeDirectory(rawFolder);
    platform::makeDirectory(plainFolder);
    ASSERT_TRUE(write(std::string(row.name), raw, rawFolder));
    ASSERT_TRUE(write(std::string(row.name), replaced, plainFolder));
    FileMap rawFiles;
    for (const auto& [path, content] : filesBelow(rawFolder)) {
      rawFiles[path.substr(path.rfind('/') + 1)] = content;
    }
    FileMap plainFiles;
    for (const auto& [path, content] : filesBelow(plainFolder)) {
      plainFiles[path.substr(path.rfind('/') + 1)] = content;
    }
    EXPECT_FALSE(rawFiles.empty());
    EXPECT_EQ(rawFiles, plainFiles);
  }
}

TEST_F(EveryWriterTest, ABrokenKeyGetsWhatTheFormatWritesForAClosedKey) {
  // Key 2 of the first and third unit is broken (key 9 is beyond the job's row): the job
  // that puts ink on it must give the same files as the job that leaves it closed.
  platform::writeFile(folder / "Data/brokenkeys.txt", "U1=2;U3=2,9;");
  const std::vector<std::string> inked = {"0.1 0.2 0.3", "0.4 0.5 0.6", " 0.7 0.8 0.9",
                                          "1 0 0.5"};
  const std::vector<std::string> closed = {"0.1 0 0.3", "0.4 0.5 0.6", " 0.7 0 0.9",
                                           "1 0 0.5"};
  for (const FormatDescriptor& row : formatRegistry()) {
    if (!row.hasWriter()) continue;
    SCOPED_TRACE(std::string(row.name));
    configuration.PRESS_FORMAT = std::string(row.name);
    const std::size_t index = static_cast<std::size_t>(&row - formatRegistry().data());
    const std::string inkedFolder = folder / ("Out/" + std::to_string(index) + "-inked");
    const std::string closedFolder = folder / ("Out/" + std::to_string(index) + "-closed");
    platform::makeDirectory(inkedFolder);
    platform::makeDirectory(closedFolder);
    ASSERT_TRUE(write(std::string(row.name), "Job", inkedFolder, inked));
    ASSERT_TRUE(write(std::string(row.name), "Job", closedFolder, closed));
    FileMap inkedFiles;
    for (const auto& [path, content] : filesBelow(inkedFolder)) {
      inkedFiles[path.substr(path.rfind('/') + 1)] = content;
    }
    FileMap closedFiles;
    for (const auto& [path, content] : filesBelow(closedFolder)) {
      closedFiles[path.substr(path.rfind('/') + 1)] = content;
    }
    EXPECT_FALSE(inkedFiles.empty());
    EXPECT_EQ(inkedFiles, closedFiles);
  }
}

}  // namespace
}  // namespace kestavo::formats
