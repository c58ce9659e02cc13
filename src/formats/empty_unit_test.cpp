// The dummy colour marks an empty unit in every format: the writers that carry a colour
// code give it "00", the code of no colour, and never the spot-colour code "05".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/akiyama.h"
#include "formats/boma.h"
#include "formats/byte_records.h"
#include "formats/demia.h"
#include "formats/gmi.h"
#include "formats/job_sections.h"
#include "formats/perretta.h"
#include "formats/shinohara.h"
#include "formats/test_support.h"
#include "formats/tgc_grafitel.h"

namespace kestavo::formats {
namespace {

using testing::jobOf;

constexpr int kKeys = 4;

// The job's units: a process colour, the dummy in three spellings, a spot colour.
jobs::InkKeyJob emptyUnitsJob() {
  return jobOf("job", {{"Cyan", "0.5"},
                       {"DummyColor", "0.5"},
                       {"dummycolor", "0.5"},
                       {"DUMMYCOLOR", "0.5"},
                       {"Pantone 123", "0.5"}});
}

const std::vector<std::string> kExpectedCodes = {"02", "00", "00", "00", "05"};

TEST(EmptyUnitTest, ByteRecordWritersGiveTheDummyNoColour) {
  const ByteRecordLayout perrettaFs2200 = perrettaFs2200Layout("");
  const struct {
    const char* format;
    const ByteRecordLayout* layout;
  } cases[] = {
      {"Demia (*.dma)", &kDemiaLayout},       {"Tgc Grafitel(*.$$$)", &kTgcGrafitelLayout},
      {"Boma DWD(*.dwd)", &kBomaLayout},      {"Shinohara (.sid)", &kShinoharaLayout},
      {"Perretta", &kPerrettaRecLayout},      {"Perretta(*.fs2200)", &perrettaFs2200},
      {"GMI(*.j0l)", &kGmiJ0lLayout},
  };
  const jobs::InkKeyJob job = emptyUnitsJob();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string bytes = byteRecordFile(*c.layout, "", job, 5, kKeys);
    for (std::size_t u = 0; u < kExpectedCodes.size(); ++u) {
      const std::size_t record =
          kByteRecordsHeaderSize + u * (kByteRecordPrefixSize + kKeys);
      ASSERT_LT(record + 3, bytes.size());
      EXPECT_EQ(bytes.substr(record + 1, 2), kExpectedCodes[u]) << "unit " << u + 1;
    }
  }
}

TEST(EmptyUnitTest, AkiyamaGivesTheDummyNoColour) {
  const std::string text = unitSectionText(kAkiyamaLayout, "", "job", emptyUnitsJob(), 5, kKeys);
  std::vector<std::string> codes;
  for (std::size_t at = text.find("\r\nCode="); at != std::string::npos;
       at = text.find("\r\nCode=", at + 1)) {
    codes.push_back(text.substr(at + 7, 2));
  }
  EXPECT_EQ(codes, kExpectedCodes) << text;
}

}  // namespace
}  // namespace kestavo::formats
