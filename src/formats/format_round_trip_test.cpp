// Every format that both writes and reads a console file, held to one promise: a job
// written by its writer, read back by its reader and turned into Solvane's ink-key file
// gives the colours, sides, keys and ductors that were sent, within what the console
// file can carry. The table is the registry itself, so a row added later is held to it
// the moment it has a writer and a reader.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/console_dispatch.h"
#include "formats/format_registry.h"
#include "formats/readback_round_trip_for_tests.h"
#include "formats/test_support.h"
#include "platform/files.h"
#include "platform/text.h"
#include "xml/xml_node.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;

// What a format cannot carry by its nature; every other format gets the defaults.
struct Resolution {
  double keyTolerance = 0.0051;  // in fractions of full opening
  double sweepTolerance = 1.0;   // in the ink-key file's whole ductor units
  bool carriesSweep = true;
  bool carriesSides = true;
  bool coloursInCapitals = false;
  bool dropsEmptyUnits = false;
  const char* why = "";
};

const std::map<std::string, Resolution, std::less<>>& resolutions() {
  static const std::map<std::string, Resolution, std::less<>> table = {
      {"Hamada",
       {.carriesSweep = false, .carriesSides = false, .coloursInCapitals = true,
        .dropsEmptyUnits = true,
        .why = "the CSV holds a line per coloured unit, its colour in capitals, and no "
               "ductor or side"}},
      {"Komori (pq4)",
       {.carriesSides = false, .why = "the job file keeps no side: every unit reads as front"}},
      {"Perretta(*.fs2200)",
       {.keyTolerance = 0.081,
        .why = "the console's scale starts at 5, about 8 %, and steps by about 1 %: lower "
               "openings come back as 8 %"}},
      {"QuickMaster DI",
       {.carriesSides = false, .why = "the value file keeps no side: every unit reads as front"}},
  };
  return table;
}

Resolution resolutionOf(std::string_view format) {
  const auto found = resolutions().find(format);
  return found != resolutions().end() ? found->second : Resolution{};
}

// The extension of the format's press file: the row's, or for the rows that have none
// the one its display name shows ("Mitsubishi(*.krp)" -> "krp").
std::string pressFileExtension(const FormatDescriptor& row) {
  if (!row.extension.empty()) return std::string(row.extension);
  const std::string name(row.name);
  const std::size_t star = name.find("(*.");
  if (star == std::string::npos) return {};
  return name.substr(star + 3, name.find(')', star) - star - 3);
}

struct SentUnit {
  const char* side;
  const char* colour;
  std::vector<double> keys;
  double sweep;
};

// Two sides on one console, a spot colour on the front and an empty unit on the back.
const std::vector<SentUnit>& sentUnits() {
  static const std::vector<SentUnit> units = {
      {"front", "Cyan", {0.0, 0.25, 0.5, 0.75, 0.12, 0.05, 0.33, 0.9}, 20},
      {"front", "Pantone 185", {0.6, 0.6, 0.4, 0.0, 0.0, 0.18, 0.27, 0.45}, 35},
      {"front", "Black", {0.01, 0.02, 0.97, 0.5, 0.5, 0.5, 0.1, 0.0}, 50},
      {"back", "Magenta", {0.3, 0.3, 0.3, 0.3, 0.7, 0.7, 0.7, 0.7}, 15},
      {"back", "DummyColor", {}, 0},
      {"back", "Yellow", {0.8, 0.0, 0.15, 0.22, 0.44, 0.66, 0.88, 0.04}, 64},
  };
  return units;
}

constexpr int kPressKeys = 8;

jobs::InkKeyJob sentJob() {
  jobs::InkKeyJob job;
  job.name = "RoundTrip";
  for (const SentUnit& unit : sentUnits()) {
    std::string keys;
    for (double key : unit.keys) keys += platform::cformat("%.2f ", key);
    job.appendUnit(unit.side, unit.colour, keys, unit.sweep, "", "", 0.0, true);
  }
  return job;
}

// One separation of the ink-key file.
struct ReadSeparation {
  std::string side;
  std::string colour;
  std::vector<double> keys;
  double sweep = 0;
};

std::vector<ReadSeparation> separationsOf(const std::string& inkKeysFile) {
  xml::XmlNode document;
  std::vector<ReadSeparation> separations;
  if (!document.load(inkKeysFile)) return separations;
  const xml::XmlNode* sheet = document.findDescendantWithAttribute("InkZoneProfile", "SheetName");
  if (sheet == nullptr) return separations;
  for (const xml::XmlNode* sidePartition : sheet->children()) {
    const std::string side = sidePartition->attributeValue("Side").value_or("");
    for (const xml::XmlNode* partition : sidePartition->children()) {
      ReadSeparation separation;
      separation.side = side;
      separation.colour = partition->attributeValue("Separation").value_or("");
      std::istringstream zones(partition->attributeValue("ZoneSettingsX").value_or(""));
      for (double zone = 0; zones >> zone;) separation.keys.push_back(zone);
      separation.sweep = std::strtod(
          partition->attributeValue("mr:InkSweep").value_or("0").c_str(), nullptr);
      separations.push_back(std::move(separation));
    }
  }
  return separations;
}

class FormatRoundTripTest : public ::testing::Test, public ConversionFixture {
 protected:
  FormatRoundTripTest() {
    // The installed templates wherever a family looks for them.
    installShippedTemplates();
    platform::makeDirectory(folder / "Data/Temp");
    jobState.pressUnits = static_cast<int>(sentUnits().size());
    jobState.pressKeys = kPressKeys;
    jobState.twoSided = true;
    jobState.frontUnitCount = 3;
    jobState.jobName = "RoundTrip";
    // The consoles that answer under their own fixed file name do so here too.
    configuration.COL_GRO_STATIC_NAME = true;
  }

  // The files with the format's extension that the writer of `row` left in the output
  // folder; a format may write more than one ("KonfigNT.cnt" and "InfoNT.cnt").
  std::vector<std::string> writtenPressFiles(const FormatDescriptor& row) {
    const std::string extension = "." + pressFileExtension(row);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "Out")) {
      const std::string path = entry.path().generic_string();
      if (entry.is_regular_file() && path.size() > extension.size() &&
          platform::equalsIgnoreCase(path.substr(path.size() - extension.size()), extension)) {
        files.push_back(path);
      }
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  void roundTrip(const FormatDescriptor& row) {
    const std::string format(row.name);
    const Resolution resolution = resolutionOf(format);
    std::filesystem::remove_all(folder / "Out");
    platform::makeDirectory(folder / "Out");
    configuration.PRESS_FORMAT = format;

    jobs::InkKeyJob send = sentJob();
    jobs::putKeysInCommaForm(send);
    const jobs::InkKeyJob preview = sentJob();
    ConversionContext conversion = context();
    conversion.sendJob = &send;
    conversion.previewJob = &preview;
    ASSERT_TRUE(row.writer(conversion, send));
    const std::vector<std::string> written = writtenPressFiles(row);
    ASSERT_FALSE(written.empty()) << "no ." << pressFileExtension(row) << " file written";

    // The console answers with the file of the kind its reader reads.
    jobs::InkKeyJob readback;
    for (const std::string& pressFile : written) {
      if (readback.keyRowCount() == 0) row.reader(conversion, pressFile, readback);
    }
    ASSERT_GT(readback.keyRowCount(), 0u) << ::testing::PrintToString(logTexts());
    const std::vector<ReadSeparation> read =
        separationsOf(testing::inkKeysFileFor(readback, jobState));
    // What the file is expected to bring back, unit by unit.
    std::vector<std::size_t> expectedUnits;
    for (std::size_t u = 0; u < sentUnits().size(); ++u) {
      if (!resolution.dropsEmptyUnits || std::string(sentUnits()[u].colour) != "DummyColor") {
        expectedUnits.push_back(u);
      }
    }
    ASSERT_GE(read.size(), expectedUnits.size());
    for (std::size_t r = 0; r < expectedUnits.size(); ++r) {
      const std::size_t u = expectedUnits[r];
      const SentUnit& sent = sentUnits()[u];
      SCOPED_TRACE("unit " + std::to_string(u + 1));
      if (resolution.carriesSides) {
        EXPECT_EQ(read[r].side, u < 3 ? "Front" : "Back");
      }
      if (resolution.coloursInCapitals) {
        EXPECT_EQ(read[r].colour, platform::toUpper(sent.colour));
      } else {
        EXPECT_EQ(read[r].colour, sent.colour);
      }
      ASSERT_EQ(read[r].keys.size(), static_cast<std::size_t>(kPressKeys));
      for (std::size_t k = 0; k < read[r].keys.size(); ++k) {
        const double expected = k < sent.keys.size() ? sent.keys[k] : 0.0;
        EXPECT_NEAR(read[r].keys[k], expected, resolution.keyTolerance) << "key " << k + 1;
      }
      if (resolution.carriesSweep) {
        EXPECT_NEAR(read[r].sweep, sent.sweep, resolution.sweepTolerance);
      }
    }
  }
};

TEST_F(FormatRoundTripTest, EveryFormatReadsBackWhatItWrote) {
  for (const FormatDescriptor& row : formatRegistry()) {
    if (!row.hasWriter() || !row.hasReader()) continue;
    SCOPED_TRACE(std::string(row.name));
    roundTrip(row);
  }
}

}  // namespace
}  // namespace kestavo::formats
