#include "links/card_readback.h"

#include <gtest/gtest.h>

#include <climits>

namespace kestavo::links {
namespace {

// A single-console web press: the console numbers its back units from
// UNIT_WEB_PRESS_SINGLE_CONSOLE on, and they land after the front units.
TEST(CardReadback, WebPressBackUnitsLandAfterTheFrontUnitsForAnyFirstBackUnit) {
  struct Case {
    int firstBack;
    int consoleUnit;
    std::size_t slot;  // 0-based; the last slot takes every number beyond it
  };
  const Case cases[] = {
      {13, 13, 2},
      // Below the first back unit: a front unit, in its own slot.
      {13, 2, 1},
      {INT_MIN, 3, CardReadback::kSlots - 1},
      {INT_MAX, 3, 2},
  };
  for (const Case& c : cases) {
    config::Configuration configuration;
    configuration.WEB_PRESS_SINGLE_CONSOLE = true;
    configuration.UNIT_WEB_PRESS_SINGLE_CONSOLE = c.firstBack;
    jobs::JobState state;
    state.pressUnits = CardReadback::kSlots;
    state.frontUnitCount = 2;
    jobs::InkKeyJob preview;
    for (int unit = 0; unit < state.pressUnits; ++unit) {
      preview.appendUnit("front", "Cyan", "", 0.0, "", "", 0.0, false);
    }
    CardFrameScanner scanner;
    jobs::InkKeyJob readbackJob;
    CardReadback readback({configuration, state, preview, scanner, false, nullptr}, readbackJob);
    readback.take(std::to_string(c.consoleUnit) + ";front;CYN;100.0;1.00 2.00;");
    ASSERT_TRUE(readback.anyUnit()) << c.firstBack;
    readback.fillJob();
    ASSERT_EQ(readbackJob.unitCount(), static_cast<std::size_t>(state.pressUnits));
    for (std::size_t unit = 0; unit < readbackJob.unitCount(); ++unit) {
      EXPECT_EQ(readbackJob.keys[unit], unit == c.slot ? "1.00,2.00" : "")
          << c.firstBack << " unit " << unit;
    }
  }
}

}  // namespace
}  // namespace kestavo::links
