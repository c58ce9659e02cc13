#include "cycle/press_file_places.h"

namespace kestavo::cycle {

PressFilePlaces pressFilePlaces(const config::Configuration& configuration,
                                const config::PressConnection& connection) {
  PressFilePlaces places;
  places.muellerMartiniFolder = configuration.PATH_INPUTPRESSDIR;
  places.kbaFolder = configuration.PATH_INPUTPRESSDIR;
  places.kbaRepro = connection.kbaConsoleType == 1;
  // The Perretta writer names its file "transfer" under a fixed name.
  places.perrettaFileStem =
      configuration.COL_GRO_STATIC_NAME ? std::string("transfer") : configuration.STATIC_NAME_STRING;
  places.pressConsolePresetFolder = configuration.PATH_INPUTPRESSPRESETDIR;
  return places;
}

}  // namespace kestavo::cycle
