/*
 * Checks InkKeyJob, a record kept as parallel per-unit lists. appendUnit adds one entry to each
 * list, unit(i) reads one index back as optional fields, and valueAt gives a default past a list's
 * end. clear empties the lists, and copySendToReadback copies a send job onto a readback. The
 * tests fix which counts come from which list and which fields survive clear and the copy.
 */
#include "jobs/inkkey_job.h"

#include <gtest/gtest.h>

namespace kestavo::jobs {
namespace {

// The second unit has empty density texts, zero target density and update true, so the tests can
// tell the two units apart.
InkKeyJob twoUnitJob() {
  InkKeyJob job;
  job.appendUnit("front", "Cyan", "0.1 0.2", 12.5, "1.4", "1.38", 1.45, false);
  job.appendUnit("back", "Black", "0.3", 7.0, "", "", 0.0, true);
  return job;
}

TEST(InkKeyJobTest, AppendedUnitStartsWithoutDisplayColour) {
  const InkKeyJob job = twoUnitJob();
  const UnitInk unit = job.unit(0);
  EXPECT_EQ(unit.side, "front");
  EXPECT_EQ(unit.separation, "Cyan");
  EXPECT_EQ(unit.keys, "0.1 0.2");
  EXPECT_EQ(unit.inkSweep, 12.5);
  EXPECT_EQ(unit.density, "1.4");
  EXPECT_EQ(unit.measuredDensity, "1.38");
  EXPECT_EQ(unit.targetDensity, 1.45);
  EXPECT_EQ(unit.update, false);
  // A unit added by appendUnit gets colour 0 and the text "0 0 0" until something sets them.
  EXPECT_EQ(unit.displayColor, 0u);
  EXPECT_EQ(unit.displayColorText, "0 0 0");
  EXPECT_EQ(job.unitCount(), 2u);
}

TEST(InkKeyJobTest, ShortListsGiveNoValueForTheUnit) {
  // What a console reader leaves: key rows for three units, colours for one.
  InkKeyJob readback;
  readback.keys = {"10,20", "30,40", "50,60"};
  readback.separation = {"Cyan"};
  readback.side = {"front", "front"};

  // The two counts differ here: with three key rows, one colour and two sides, unitCount gives 1
  // while keyRowCount gives 3.
  EXPECT_EQ(readback.unitCount(), 1u);
  EXPECT_EQ(readback.keyRowCount(), 3u);
  // Index 2 exists only in keys, so every other field of the view is empty rather than defaulted.
  const UnitInk third = readback.unit(2);
  EXPECT_EQ(third.keys, "50,60");
  EXPECT_FALSE(third.separation.has_value());
  EXPECT_FALSE(third.side.has_value());
  EXPECT_FALSE(third.update.has_value());
  EXPECT_FALSE(third.displayColor.has_value());
  // valueAt gives the type's empty value ("", 0.0 or false) for any index beyond the list, even
  // one far beyond it such as 5.
  EXPECT_EQ(valueAt(readback.separation, 2), "");
  EXPECT_EQ(valueAt(readback.inkSweep, 2), 0.0);
  EXPECT_EQ(valueAt(readback.update, 5), false);
  EXPECT_FALSE(readback.unit(3).keys.has_value());
}

TEST(InkKeyJobTest, ClearEmptiesListsAndNamesButLeavesStatusAndTransfer) {
  InkKeyJob job = twoUnitJob();
  job.name = "sendtarnconnect";
  job.previewFront = "f.png";
  job.previewBack = "b.png";
  job.status = "Ready";
  job.keyStatus = {"ok", "ok"};
  job.transferFront = true;
  // clear resets the lists, the name and the preview paths, but status and transferFront are
  // expected to survive it.
  job.clear();
  EXPECT_EQ(job.unitCount(), 0u);
  EXPECT_TRUE(job.keys.empty() && job.side.empty() && job.keyStatus.empty() &&
              job.update.empty() && job.displayColor.empty() && job.displayColorText.empty() &&
              job.density.empty() && job.measuredDensity.empty() && job.targetDensity.empty() &&
              job.inkSweep.empty());
  EXPECT_EQ(job.name, "");
  EXPECT_EQ(job.previewFront, "");
  EXPECT_EQ(job.previewBack, "");
  EXPECT_EQ(job.status, "Ready");
  EXPECT_TRUE(job.transferFront);
}

TEST(InkKeyJobTest, CopySendToReadbackTouchesOnlyIndexesBothRecordsHave) {
  InkKeyJob send = twoUnitJob();
  send.displayColor[0] = 0x00FF00;
  send.displayColorText[0] = "0,1,0";

  InkKeyJob readback;
  readback.keys = {"50", "60", "70"};  // one row more than the send job
  readback.side = {"back"};            // shorter than the rows
  readback.separation = {"Old", "Old2", "Old3"};
  readback.inkSweep = {1.0, 2.0, 3.0};

  // The readback has three key rows and one side against the send job's two units. keys and
  // inkSweep take the send values at indexes 0 and 1 and keep index 2, side changes only index 0,
  // and no list is lengthened.
  copySendToReadback(send, readback);

  EXPECT_EQ(readback.keys, (std::vector<std::string>{"0.1 0.2", "0.3", "70"}));
  EXPECT_EQ(readback.side, (std::vector<std::string>{"front"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{12.5, 7.0, 3.0}));
  EXPECT_TRUE(readback.displayColor.empty());
  EXPECT_TRUE(readback.displayColorText.empty());
  // Colours are not part of the copy.
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Old", "Old2", "Old3"}));
}

TEST(InkKeyJobTest, CopySendToReadbackWithEmptyReadbackChangesNothing) {
  InkKeyJob readback;
  // An empty readback has no indexes to copy into, so nothing grows it.
  copySendToReadback(twoUnitJob(), readback);
  EXPECT_TRUE(readback.keys.empty());
  EXPECT_TRUE(readback.side.empty());
}

}  // namespace
}  // namespace kestavo::jobs
