// How every format of the registry fails: a writer whose template is missing or empty
// says so in the log with its family's text and leaves no file; a reader given a cut or
// a garbage console file says so and reads nothing. Run over the whole table, so that a
// row added later is held to it too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/test_support.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;

// The families that tell a missing or empty template in words of their own.
struct TemplateTexts {
  std::string missing = "missing template";
  std::string empty = "empty template";
};

TemplateTexts templateTextsOf(std::string_view format) {
  static const std::map<std::string, TemplateTexts, std::less<>> own = {
      {"Ryobi(*.rm1)", {"missing template handle", "empty template"}},
      {"Epg(*.Job)", {"could not open template", "empty template"}},
      {"Miller", {"missing template", "emoty template"}},
      {"Perretta(*.fs2200)", {"missing template", "Perretta file is empty!"}},
  };
  const auto found = own.find(format);
  return found != own.end() ? found->second : TemplateTexts{};
}

// Writers of more than one file that write each file as soon as its own template is
// read, with the reason.
const std::map<std::string, std::string, std::less<>>& writersOfFileByFile() {
  static const std::map<std::string, std::string, std::less<>> writers = {
      {"Komori (pq4)", "the schedule file goes out even when the job template is missing"},
  };
  return writers;
}

// Readers that cannot tell a cut file from a whole one, with the reason.
const std::map<std::string, std::string, std::less<>>& cutFileBlindReaders() {
  static const std::string noEnd = "the layout has no length and no end marker";
  static const std::string byRecord = "reads the whole records a short file still holds";
  static const std::map<std::string, std::string, std::less<>> blind = {
      {"Hamada", noEnd},
      {"M\xC3\xBCller Martini", noEnd},
      {"KBA Sheetfed(*.col) v1", noEnd},
      {"KBA Sheetfed(*.col) v2", "reads the rows it finds"},
      {"KBA Web(*.col)", "read as the sheet-fed COL file, which reads the rows it finds"},
      {"Komori (pq4)", noEnd},
      {"Eltromat(*.eltromat)", "reads the unit blocks it finds"},
      {"Goss(*.INI)", noEnd},
      {"QuickMaster DI", noEnd},
      {"Mitsubishi(*.rep)", byRecord},
      {"Mitsubishi(*.krp)", byRecord},
      {"Ryobi(*.ry4)", byRecord},
      {"RyobiBMP(*.ry4)", byRecord},
  };
  return blind;
}

// Readers that take any bytes for key values, with the reason.
const std::map<std::string, std::string, std::less<>>& garbageBlindReaders() {
  static const std::string noSignature = "the file has no signature: any whole record reads";
  static const std::map<std::string, std::string, std::less<>> blind = {
      {"Mitsubishi(*.rep)", noSignature},
      {"Mitsubishi(*.krp)", noSignature},
  };
  return blind;
}

class FormatFailuresTest : public ::testing::Test, public ConversionFixture {
 protected:
  FormatFailuresTest() {
    installTemplates();
    platform::makeDirectory(folder / "Data/Temp");
    jobState.pressUnits = 4;
    jobState.pressKeys = 8;
    jobState.jobName = "Failing";
    configuration.COL_GRO_STATIC_NAME = true;
  }

  void installTemplates() { installShippedTemplates(templateFolders()); }

  static std::vector<std::string> templateFolders() { return {"Templates", "App/Templates"}; }

  jobs::InkKeyJob job() const {
    return testing::jobOf("Failing", {{"Cyan", "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8"},
                                      {"Magenta", "0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5"},
                                      {"Yellow", "0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2"},
                                      {"Black", "1 1 1 1 0 0 0 0"}});
  }

  std::vector<std::string> filesIn(const std::string& place) const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / place)) {
      if (entry.is_regular_file()) files.push_back(entry.path().generic_string());
    }
    return files;
  }

  bool logHas(const std::string& text) const {
    for (const std::string& line : logTexts()) {
      if (line == text) return true;
    }
    return false;
  }

  void resetOut() {
    std::filesystem::remove_all(folder / "Out");
    platform::makeDirectory(folder / "Out");
  }
};

TEST_F(FormatFailuresTest, AMissingOrEmptyTemplateIsLoggedAndWritesNoFile) {
  for (const FormatDescriptor& row : formatRegistry()) {
    if (!row.hasWriter() || row.templates[0].empty()) continue;
    const TemplateTexts texts = templateTextsOf(row.name);
    for (const std::string_view templateName : row.templates) {
      if (templateName.empty()) continue;
      for (const bool empty : {false, true}) {
        SCOPED_TRACE(std::string(row.name) + " " + std::string(templateName) +
                     (empty ? " empty" : " missing"));
        installTemplates();
        resetOut();
        for (const std::string& place : templateFolders()) {
          const std::string path = folder / (place + "/" + std::string(templateName));
          if (empty) {
            platform::writeFile(path, "");
          } else {
            std::filesystem::remove(path);
          }
        }
        configuration.PRESS_FORMAT = std::string(row.name);
        jobs::InkKeyJob send = job();
        jobs::putKeysInCommaForm(send);
        EXPECT_FALSE(row.writer(context(), send));
        EXPECT_TRUE(logHas(empty ? texts.empty : texts.missing));
        if (!writersOfFileByFile().count(row.name)) {
          EXPECT_EQ(filesIn("Out"), std::vector<std::string>{});
        }
      }
    }
  }
}

TEST_F(FormatFailuresTest, ACutOrGarbageConsoleFileIsLoggedAndReadsNothing) {
  std::string garbage;
  for (int i = 0; i < 700; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  for (const FormatDescriptor& row : formatRegistry()) {
    if (!row.hasWriter() || !row.hasReader()) continue;
    SCOPED_TRACE(std::string(row.name));
    configuration.PRESS_FORMAT = std::string(row.name);
    resetOut();
    jobs::InkKeyJob send = job();
    jobs::putKeysInCommaForm(send);
    ASSERT_TRUE(row.writer(context(), send));
    const std::vector<std::string> written = filesIn("Out");
    ASSERT_FALSE(written.empty());
    // The file the console would answer with: the first one the reader reads back whole
    // (a GMI lookup file is read through the key file beside it, which comes first).
    std::string pressFile;
    for (const std::string& path : written) {
      jobs::InkKeyJob probe;
      if (pressFile.empty() && row.reader(context(), path, probe)) pressFile = path;
    }
    ASSERT_FALSE(pressFile.empty()) << "no written file reads back";
    const std::string whole = platform::readFile(pressFile).value_or("");

    std::vector<std::pair<std::string, std::string>> damaged = {{"empty", ""}};
    if (!garbageBlindReaders().count(row.name)) damaged.emplace_back("garbage", garbage);
    if (!cutFileBlindReaders().count(row.name)) {
      damaged.emplace_back("cut in half", whole.substr(0, whole.size() / 2));
    }
    for (const auto& [what, content] : damaged) {
      SCOPED_TRACE(what);
      platform::writeFile(pressFile, content);
      const std::size_t linesBefore = logTexts().size();
      jobs::InkKeyJob readback;
      EXPECT_FALSE(row.reader(context(), pressFile, readback));
      EXPECT_EQ(readback.keyRowCount(), 0u);
      EXPECT_GT(logTexts().size(), linesBefore) << "nothing logged";
    }
  }
}

}  // namespace
}  // namespace kestavo::formats
