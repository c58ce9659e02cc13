/*
 * Copies folder and format settings into PressFilePlaces; both console folders come from
 * PATH_INPUTPRESSDIR, and kbaRepro holds only for console type 1.
 */
#include "cycle/press_file_places.h"

namespace kestavo::cycle {

PressFilePlaces pressFilePlaces(const config::Configuration& configuration,
                                const config::PressConnection& connection) {
  PressFilePlaces places;
  places.muellerMartiniFolder = configuration.PATH_INPUTPRESSDIR;
  places.kbaFolder = configuration.PATH_INPUTPRESSDIR;
  places.kbaRepro = connection.kbaConsoleType == 1;
  places.pressConsolePresetFolder = configuration.PATH_INPUTPRESSPRESETDIR;
  places.readbackFormat = connection.readbackFormat;
  return places;
}

}  // namespace kestavo::cycle
