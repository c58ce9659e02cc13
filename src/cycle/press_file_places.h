// Where the press console of some formats leaves its readback file, besides the press
// readback folder that most formats use.
#ifndef KESTAVO_CYCLE_PRESS_FILE_PLACES_H_
#define KESTAVO_CYCLE_PRESS_FILE_PLACES_H_

#include <string>

#include "config/configuration.h"
#include "config/press_connection.h"

namespace kestavo::cycle {

struct PressFilePlaces {
  // Holds the Müller Martini job folders "<job name>.mm".
  std::string muellerMartiniFolder;
  // Holds the KBA XML console files; consoles of the "joblist.xml" type keep them in
  // its "repro" sub-folder.
  std::string kbaFolder;
  bool kbaRepro = false;
  // Where commands for the screen-control program of the press console go.
  std::string pressConsolePresetFolder;
  // The press connection's readback format: the format whose files the console answers
  // in, where the configured format allows another one; empty for the format's own.
  std::string readbackFormat;
};

PressFilePlaces pressFilePlaces(const config::Configuration& configuration,
                                const config::PressConnection& connection);

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_PRESS_FILE_PLACES_H_
