// The key row of every format built on the record and section layouts, against the
// console quirks of the binary key rows: exactly 100 % shows 99, 99.7 % shows 100, 0.4 %
// shows 1, a closed key 0, a broken key 0 whatever the job says, and keys beyond the
// job's row 0. The consoles that take the plain rounded percent have no clamp: 100 %
// shows 100 and 0.4 % shows 0.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/eltromat_sections.h"
#include "formats/goss_family.h"
#include "formats/harris_rec2.h"
#include "formats/kba_xml.h"
#include "formats/komori_pq0.h"
#include "formats/ryobi_family.h"
#include "formats/test_support.h"
#include "formats/unit_sections.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;

// 1.0, 0.997, 0.004, 0 and 0.5 with key 5 broken, on a press of six keys.
constexpr char kKeys[] = "1,0.997,0.004,0,0.5";
constexpr char kBroken[] = "5";
constexpr int kKeyCount = 6;

std::string bytes(std::initializer_list<int> values, std::size_t size) {
  std::string row = testing::bytesOf(values);
  row.resize(size, '\0');
  return row;
}

class KeyRowMembersTest : public ::testing::Test, public ConversionFixture {};

TEST_F(KeyRowMembersTest, EveryMemberShowsTheConsoleQuirks) {
  const std::string rule = bytes({99, 100, 1, 0, 0, 0}, kRyobiKeyFieldSize);
  struct Case {
    const char* format;
    std::function<std::string(const ConversionContext&)> row;
    std::string expected;
  };
  auto record = [](const RecordFileFormat& format) {
    return [&format](const ConversionContext& context) {
      return format.encodeKeys(context, kKeys, kBroken, kKeyCount);
    };
  };
  auto section = [](const SectionFileFormat& format) {
    return [&format](const ConversionContext&) {
      return sectionKeyRow(format, kKeys, kBroken, kKeyCount);
    };
  };
  std::string pq0 = "100 100 00 00 00 00 ";
  pq0.resize(kKomoriPq0KeyFieldSize, '\0');
  const std::vector<Case> cases = {
      {"Ryobi(*.rz4)", record(kRyobiRz4), rule},
      {"Ryobi(*.rm1)", record(kRyobiRm1), rule},
      {"Ryobi(*.rh4)", record(kRyobiRh4), rule},
      {"Ryobi(*.mcn)", record(kRyobiMcn), rule},
      {"Ryobi(*.dem)", record(kRyobiDem), rule},
      {"Ryobi(*.ryo)", record(kRyobiRyo), rule},
      // The second row kind has no clamp: 100 % stays 100.
      {"Goss(*.OFF)", record(kGossOff),
       bytes({99, 100, 1, 0, 0, 0}, kGossOffKeysPerRow) +
           bytes({100, 100, 1, 0, 0, 0}, kGossOffKeysPerRow)},
      // Rounded percent without the clamp.
      {"Komori (*.pq0)", record(kKomoriPq0), pq0},
      {"Eltromat(*.elt)", section(kEltromatElt), "100 100 00 00 00 00 "},
      {"Eltromat(*.db)", section(kEltromatDb), "100, 100, 0, 0, 0, 0, "},
      {"Goss(*.DAT)", section(kGossDat), "99,100,1,0,0,0,"},
      {"Goss(*.FDW)", section(kGossFdw), "99,100,1,0,0,0,"},
      {"Harris REC2(*.00Y)", section(kHarris00Y), "99,100,1,0,0,0,"},
      {"Harris REC2(*.00X)", section(kHarris00X), "99,100,1,0,0,0,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.row(context()), c.expected);
  }
}

// Rounded percent without the clamp, broken keys closed.
TEST_F(KeyRowMembersTest, KbaXmlUnitsPrintThePlainPercent) {
  jobs::InkKeyJob job = testing::jobOf("x", {{"Cyan", kKeys}});
  const std::string units = kbaXmlUnits(job, 1, kKeyCount, "CYN:1;", {kBroken});
  EXPECT_NE(units.find("<InkKeys>100 100 0 0 0 0 </InkKeys>"), std::string::npos) << units;
}

TEST_F(KeyRowMembersTest, RyobiRyoRowKindsFollowTheOption) {
  // Doubled values leave the clamp behind: 100 % is 200, and 99.7 % is 199.
  struct Case {
    const char* option;
    bool ductor2, value2, both;
    std::string keys;
    int ductor;
  };
  const std::vector<Case> cases = {
      {"Standard", false, false, false, bytes({99, 100, 1, 0, 0, 0}, kRyobiKeyFieldSize), 21},
      {"Ductor multiply by 2", true, false, false, bytes({99, 100, 1, 0, 0, 0}, kRyobiKeyFieldSize),
       42},
      {"Value multiply by 2", false, true, false, bytes({200, 199, 1, 0, 0, 0}, kRyobiKeyFieldSize),
       21},
      {"Value and ductor multiply by 2", false, false, true,
       bytes({200, 199, 1, 0, 0, 0}, kRyobiKeyFieldSize), 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    configuration.RYOBIO_DUCTOR_2 = c.ductor2;
    configuration.RYOBIO_VALUE_BY2 = c.value2;
    configuration.RYOBIO_VALUE_BY2_DUCTOR_BY2 = c.both;
    EXPECT_EQ(kRyobiRyo.encodeKeys(context(), kKeys, kBroken, kKeyCount), c.keys);
    EXPECT_EQ(kRyobiRyo.encodeDuctor(context(), 21), c.ductor);
    EXPECT_DOUBLE_EQ(kRyobiRyo.decodeDuctor(context(), c.ductor), 21);
  }
}

TEST_F(KeyRowMembersTest, RyobiRyoKeyFactorsScaleSendingAndReceiving) {
  configuration.KEYS_FACTOR_RYO_SEND = 2;
  configuration.KEYS_FACTOR_RYO_RECEIVE = 4;
  const std::string field = kRyobiRyo.encodeKeys(context(), "0.1,0.2", "", 2);
  EXPECT_EQ(field, bytes({20, 40}, kRyobiKeyFieldSize));
  EXPECT_EQ(kRyobiRyo.decodeKeys(context(), field, 2), (std::vector<double>{5, 10}));
  // A factor of 0 would close every key: it counts as 1.
  configuration.KEYS_FACTOR_RYO_SEND = 0;
  EXPECT_EQ(kRyobiRyo.encodeKeys(context(), "0.1", "", 1), bytes({10}, kRyobiKeyFieldSize));
}

}  // namespace
}  // namespace kestavo::formats
