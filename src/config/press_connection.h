// The press description that Solvane keeps in "pressconnection.xml". Most elements set a
// Configuration key; the rest are held in PressConnection for the parts that use them.
#ifndef KESTAVO_CONFIG_PRESS_CONNECTION_H_
#define KESTAVO_CONFIG_PRESS_CONNECTION_H_

#include <string>
#include <string_view>

#include "config/configuration.h"
#include "config/main_window_settings.h"
#include "config/press_format_facts.h"
#include "platform/file_system.h"

namespace kestavo::log {
class ActivityLog;
}

namespace kestavo::config {

// Fields are named after their elements.
struct PressConnection {
  std::string pressName;
  // The Units element: the press's printing units; 0 while the file names none. Kept
  // apart from NO_UNITS, which Kestavo.cfg also sets for its own unit mapping.
  int units = 0;
  std::string keyWidth;
  int dualConsole = 0;
  int perfector = 0;
  // The KBA XML template (KBATemplate) and console type (1 for "joblist.xml").
  std::string kbaTemplate = "00000000";
  int kbaConsoleType = 0;
  // The press folders as this file names them (PressConsoleTransferPath,
  // PressConsolePresetPath), kept apart from the Configuration keys they also set, which
  // Kestavo.cfg and the settings page may change; empty while the file names none.
  std::string pressConsoleTransferPath;
  std::string pressConsolePresetPath;
  // The separate press readback folder; empty while none is configured.
  std::string pressConsoleReadBackPath;
  std::string readbackFormat;
  bool transferEnabled = true;
  std::string transferPath;
  // The AP Maschinen setting of the press. Read and kept so it reaches whoever needs it,
  // but no console file takes it: the AP Maschinen file is the same with any value.
  int apMachinenValue = 0;
  bool inkpresetActive = true;
  bool fileNameIncludesDateAndTime = false;
  int machineNo = 0;
  bool roundInk = false;
  bool delete5CJobname = false;
  bool ductorSweep = false;
};

// Reads the file at `path`. Elements are found by name, depth first, below the Press
// element, and those that belong to Kestavo below the Kestavo element. A missing or empty
// element leaves its setting alone unless it has a default. Folders are `documentsPath`
// + the element's text. Settings that both Configuration and the main window hold are set
// in both, so the two never disagree after start.
//
// When the Kestavo element exists and Kestavo.cfg gave no AUTOSTART value, AUTOSTART is
// switched on in both and Kestavo.cfg is written at once (failures go to `log`).
//
// Format codes ("DAT", "ELT", ...) and the fixed-name settings are resolved through
// `formats`.
//
// A file that is missing, does not parse or has no Press element changes nothing and
// answers false.
bool readPressConnection(std::string_view path, std::string_view documentsPath,
                         const PressFormatFacts& formats, Configuration& configuration,
                         MainWindowSettings& mainWindow, PressConnection& connection,
                         log::ActivityLog* log,
                         platform::FileSystem& files = platform::realFileSystem());

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_PRESS_CONNECTION_H_
