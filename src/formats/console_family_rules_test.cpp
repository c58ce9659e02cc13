// The rules of the sectioned-text, byte-record and XML console families that a plain
// round trip does not show: file names and places, the templates' own failure texts,
// and the files that travel beside the job file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/console_dispatch.h"
#include "formats/test_support.h"
#include "platform/files.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;

// The constructor calls installShippedTemplates with "Templates" before each test. The helpers
// build one fixed two-unit job, write it in a chosen format, and list what landed under "Out".
class ConsoleFamilyRulesTest : public ::testing::Test, public ConversionFixture {
 protected:
  ConsoleFamilyRulesTest() {
    installShippedTemplates({"Templates"});
  }

  // Two units: "Cyan" with keys "0.1 0.2" and "Pantone 286" with "0.5 1", on front and back, with
  // ink sweeps 20 and 40. The readers in the tests give these keys back in percent, so 0.1 comes
  // back as "10.0".
  jobs::InkKeyJob job(const std::string& name) {
    jobs::InkKeyJob sent = jobOf(name, {{"Cyan", "0.1 0.2"}, {"Pantone 286", "0.5 1"}});
    sent.side = {"front", "back"};
    sent.inkSweep = {20, 40};
    return sent;
  }

  bool write(const std::string& format, const std::string& name = "plate") {
    // PRESS_FORMAT is set to the format that is passed, so the configuration and the format
    // argument agree.
    configuration.PRESS_FORMAT = format;
    jobs::InkKeyJob sent = job(name);
    return writeConsoleFile(context(), format, sent);
  }

  // Every file below the output folder, relative to it.
  std::set<std::string> written() {
    std::set<std::string> files;
    // The walk is recursive, so files in subfolders such as Manugraf's "7/" are listed.
    // generic_string gives forward slashes, so names like "7/plate.INK" compare equal on every
    // platform.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "Out")) {
      if (entry.is_regular_file()) {
        files.insert(std::filesystem::relative(entry.path(), folder / "Out").generic_string());
      }
    }
    return files;
  }

  void emptyOutput() {
    // Each case sees only its own files, and "Out" is recreated because
    // recursive_directory_iterator throws on a missing folder.
    std::filesystem::remove_all(folder / "Out");
    platform::makeDirectory(folder / "Out");
  }
};

// Each case gives a format, a settings change, a job name and the exact set of files it must
// leave. An empty job name makes Perretta write "transfer_.fs2200". The bare "Perretta" format
// writes "jobrec.rec" whatever the name. Akyiama writes "0001.acc" unless ACC_STATIC_NAME is
// turned off, and Imer's name carries the fixture clock's time.
TEST_F(ConsoleFamilyRulesTest, FilesAreNamedAndPlacedAsTheConsoleLooksForThem) {
  struct Case {
    const char* format;
    std::function<void(config::Configuration&)> settings;
    const char* jobName;
    std::set<std::string> files;
  };
  const auto none = [](config::Configuration&) {};
  const auto staticName = [](config::Configuration& c) { c.COL_GRO_STATIC_NAME = true; };
  const Case cases[] = {
      {"Perretta(*.fs2200)", none, "plate", {"plate.fs2200"}},
      {"Perretta(*.fs2200)", none, "", {"transfer_.fs2200"}},
      {"Perretta(*.fs2200)", staticName, "plate", {"transfer.fs2200"}},
      {"Perretta", none, "plate", {"jobrec.rec"}},
      {"Epg(*.epg)", none, "plate", {"plate.EPG", "Trig_n.epg"}},
      {"Epg(*.Job)", none, "plate", {"plate.Job"}},
      {"GMI(*.j0l)", none, "plate", {"lookup.j0l", "1.j0l"}},
      {"GMI (*.xml)", none, "plate", {"plate.xml"}},
      {"Sakurai (*.sc3)", none, "plate", {"plate.sc3"}},
      {"Demia (*.dma)", none, "plate", {"plate.dma"}},
      {"Demia (*.dma)", [](config::Configuration& c) { c.DMA_STATIC_NAME = true; }, "plate",
       {"0001.dma"}},
      {"Akyiama (*.acc)", none, "plate", {"0001.acc"}},
      {"Akyiama (*.acc)", [](config::Configuration& c) { c.ACC_STATIC_NAME = false; }, "plate",
       {"plate.acc"}},
      {"Tgc Grafitel(*.$$$)", none, "plate", {"plate.$$$"}},
      {"Boma DWD(*.dwd)", none, "plate", {"plate.DWD"}},
      {"Boma DWD(*.dwd)", staticName, "plate", {"transfer.DWD"}},
      {"MGF(*.mgf)", none, "plate", {"transfer.mgf"}},
      {"Manugraf (*.ink)", [](config::Configuration& c) { c.MACHINE_NO = 7; }, "plate",
       {"7/plate.INK"}},
      {"Manugraf (*.ink)", [](config::Configuration& c) { c.MACHINE_NO = 0; }, "plate",
       {"plate.INK"}},
      {"AP Maschinen(*.iap)", none, "plate", {"plate.IAP"}},
      {"Imer (*.ddf)", none, "plate", {"plate_" + platform::formatTime("%Y%m%d_%H%M%S", clock.localTime()) + ".ddf"}},
      {"Miller", none, "plate", {"plate.dat"}},
      {"Shinohara (.sid)", none, "plate", {"plate.sid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " named '" + c.jobName + "'");
    // The configuration is reset for each case, so a flag set for one case, such as
    // DMA_STATIC_NAME, does not carry into the next.
    configuration = config::Configuration();
    c.settings(configuration);
    emptyOutput();
    EXPECT_TRUE(write(c.format, c.jobName));
    // The sets must be equal, so any stray file fails the case as much as a missing one.
    EXPECT_EQ(written(), c.files);
  }
}

TEST_F(ConsoleFamilyRulesTest, EpgTriggerNamesTheJobFileAndIsNoJobFileItself) {
  // Two press keys match the two key values each unit carries.
  jobState.pressKeys = 2;
  ASSERT_TRUE(write("Epg(*.epg)"));
  // The trigger holds nothing but the job file's name.
  EXPECT_EQ(platform::readFile(folder / "Out/Trig_n.epg"), "plate.EPG");
  jobs::InkKeyJob read;
  // The reader refuses the trigger and logs exactly one line, naming its path.
  EXPECT_FALSE(readConsoleFile(context(), "Epg(*.epg)", folder / "Out/Trig_n.epg", read));
  EXPECT_EQ(logTexts(), std::vector<std::string>{"trigger file, not a job file: " +
                                                 (folder / "Out/Trig_n.epg")});
  EXPECT_TRUE(readConsoleFile(context(), "Epg(*.epg)", folder / "Out/plate.EPG", read));
  // The job file reads back in percent with one decimal: 0.1 gives "10.0" and 1 gives "100.0".
  EXPECT_EQ(read.keys, (std::vector<std::string>{"10.0,20.0", "50.0,100.0"}));
}

TEST_F(ConsoleFamilyRulesTest, GmiLookupLeadsTheReaderToTheKeyFile) {
  jobState.pressKeys = 2;
  ASSERT_TRUE(write("GMI(*.j0l)"));
  EXPECT_EQ(platform::readFile(folder / "Out/lookup.j0l"),
            "[Lookup]\r\nVersion=1\r\n1=Cyan,front\r\n2=Pantone 286,back\r\n");
  jobs::InkKeyJob read;
  ASSERT_TRUE(readConsoleFile(context(), "GMI(*.j0l)", folder / "Out/lookup.j0l", read));
  EXPECT_EQ(read.separation, (std::vector<std::string>{"Cyan", "Pantone 286"}));
  EXPECT_EQ(read.side, (std::vector<std::string>{"front", "back"}));
  // A full key comes back as "99.0" here, where the Epg job file gives "100.0".
  EXPECT_EQ(read.keys, (std::vector<std::string>{"10.0,20.0", "50.0,99.0"}));
}

TEST_F(ConsoleFamilyRulesTest, GmiXmlKeepsWhatTheTemplateHoldsBesideTheUnits) {
  jobState.pressKeys = 2;
  // The template carries its own root attributes, a Console element, a unit numbered 9 and an old
  // job name. The assertions show what the writer keeps and what it drops.
  platform::writeFile(folder / "Templates/gmitemplate.xml",
                      "<GMIJob Version=\"2\"><Console Maker=\"GMI\"/>"
                      "<InkUnit Number=\"9\" Keys=\"1\"/><Job Name=\"old\"/></GMIJob>");
  ASSERT_TRUE(write("GMI (*.xml)"));
  const std::string text = platform::readFile(folder / "Out/plate.xml").value_or("");
  EXPECT_NE(text.find("<GMIJob Version=\"2\""), std::string::npos) << text;
  EXPECT_NE(text.find("<Console Maker=\"GMI\""), std::string::npos) << text;
  EXPECT_EQ(text.find("Number=\"9\""), std::string::npos) << text;
  EXPECT_EQ(text.find("old"), std::string::npos) << text;
  // Unit 2 is written from the job: its side, its colour, its ink sweep 40 as Ductor, and its keys
  // as space-separated percents.
  EXPECT_NE(text.find("<InkUnit Number=\"2\" Side=\"back\" Color=\"Pantone 286\" Ductor=\"40\" "
                      "Keys=\"50.0 100.0\""),
            std::string::npos)
      << text;
}

// Each case replaces a template with broken content or removes it. Writing must then fail with
// exactly this one log line, compared letter for letter, and leave no file.
TEST_F(ConsoleFamilyRulesTest, TemplateFailuresAreToldInTheFamilysOwnWords) {
  struct Case {
    const char* format;
    const char* templateName;
    std::optional<std::string> content;  // none: the template is missing
    const char* line;
  };
  // A 50-byte template whose byte 49 is 24. The 16-key test below shows that byte being matched
  // against the press's key count, and 24 differs from the count here.
  std::string otherKeys(48, '\0');
  otherKeys += std::string(2, '\0');
  otherKeys[49] = 24;
  const Case cases[] = {
      {"Epg(*.Job)", "epgtemplate.job", std::nullopt, "could not open template"},
      {"Miller", "millertemplate.dat", "", "emoty template"},
      {"Miller", "millertemplate.dat", std::nullopt, "missing template"},
      {"GMI(*.j0l)", "lookuptemplate.J0L", std::nullopt, "lookup missing template"},
      {"GMI(*.j0l)", "gmij0ltemplate.J0L", std::nullopt, "missing template"},
      {"GMI (*.xml)", "gmitemplate.xml", "<GMIJob><Unit></GMIJob>",
       "template is corrupted. no xml structure"},
      {"GMI (*.xml)", "gmitemplate.xml", "no xml at all", "template is corrupted. no xml structure"},
      {"Perretta(*.fs2200)", "perrettatemplate.fs2200", "", "Perretta file is empty!"},
      {"Perretta(*.fs2200)", "perrettatemplate.fs2200", otherKeys, "Different keys in template!"},
      {"Sakurai (*.sc3)", "sakuraitemplate.sc3", "", "empty template"},
      {"Shinohara (.sid)", "shinoharatemplate.sid", std::nullopt, "missing template"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.templateName);
    const std::string path = folder / ("Templates/" + std::string(c.templateName));
    // The installed content is saved and written back at the end of the loop, so later cases start
    // from the shipped template.
    const std::string installed = platform::readFile(path).value_or("");
    if (c.content) {
      platform::writeFile(path, *c.content);
    } else {
      platform::deleteFile(path);
    }
    // The old log is removed, so logTexts holds only this case's line.
    platform::deleteFile(folder / "run.log");
    emptyOutput();
    EXPECT_FALSE(write(c.format));
    EXPECT_EQ(logTexts(), std::vector<std::string>{c.line});
    EXPECT_TRUE(written().empty());
    platform::writeFile(path, installed);
  }
}

TEST_F(ConsoleFamilyRulesTest, PerrettaTemplateOfThePressesKeyCountIsTaken) {
  std::string template16(50, '\0');
  // Byte 49 set to 16 matches the press's 16 keys, so the template is accepted.
  template16[49] = 16;
  platform::writeFile(folder / "Templates/perrettatemplate.fs2200", template16);
  jobState.pressKeys = 16;
  EXPECT_TRUE(write("Perretta(*.fs2200)"));
}

// The first write, with PELLAM_CONTROL off, leaves no command file. After it is switched on, the
// write drops transferSolvane.xml in PATH_PELLAM_COMMANDSDIR. That file names the job "0001",
// Akyiama's default static name, with the action Transfer.
TEST_F(ConsoleFamilyRulesTest, AkiyamaTellsTheScreenControlProgramOfTheNewFile) {
  platform::makeDirectory(folder / "Screen");
  configuration.PATH_PELLAM_COMMANDSDIR = folder / "Screen";
  configuration.PRESS_FORMAT = "Akyiama (*.acc)";
  jobs::InkKeyJob first = job("plate");
  ASSERT_TRUE(writeConsoleFile(context(), "Akyiama (*.acc)", first));
  EXPECT_FALSE(platform::fileExists(folder / "Screen/transferSolvane.xml"));
  configuration.PELLAM_CONTROL = true;
  jobs::InkKeyJob sent = job("plate");
  ASSERT_TRUE(writeConsoleFile(context(), "Akyiama (*.acc)", sent));
  const std::string command =
      platform::readFile(folder / "Screen/transferSolvane.xml").value_or("");
  EXPECT_NE(command.find("Job_Name=\"0001\" Job_Action=\"Transfer\""), std::string::npos)
      << command;
}

}  // namespace
}  // namespace kestavo::formats
