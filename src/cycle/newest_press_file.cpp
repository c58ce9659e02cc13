/*
 * Works out the folder and name pattern where the configured press format leaves its readback
 * files, then asks one NewestFileWatch for the newest match. Most formats use the readback or
 * transfer folder. Müller Martini looks in a folder named after the job, KBA in its own XML
 * folder, and machine-number formats in a numbered subfolder.
 */
#include "cycle/newest_press_file.h"

#include <utility>

#include "formats/format_registry.h"
#include "platform/file_name.h"
#include "platform/text.h"

namespace kestavo::cycle {
NewestPressFile::NewestPressFile(NewestPressFileContext context, platform::FileSystem& files,
                                 NewestFileWatch::WatchStarter startWatch)
    : context_(std::move(context)), watch_(files, std::move(startWatch)) {}

// Writes the name into the shared job state. A filled name is kept, so the query runs only while
// the name is empty. If both sources give nothing, the name stays empty and the query runs again
// on the next call.
std::string NewestPressFile::muellerMartiniJobName() {
  std::string& jobName = context_.jobState.jobName;
  if (jobName.empty() && context_.jobNameQuery) jobName = context_.jobNameQuery();
  if (jobName.empty()) jobName = context_.sendJob.name;
  return jobName;
}

std::optional<platform::FileInfo> NewestPressFile::find() {
  const config::Configuration& configuration = context_.configuration;
  const CycleFolders& folders = context_.folders;
  const PressFilePlaces& places = context_.places;
  const std::string& format = configuration.PRESS_FORMAT;
  const std::string ext =
      formats::readbackExtension(format, context_.diskoraSubFormat, places.readbackFormat);

  // A place below a folder that is not configured is no place: nothing is looked for
  // from the root of the file system.
  std::string base = folders.pressReadbackFolder();
  // A subfolder of base, joined with a backslash. Empty means base itself.
  std::string below;
  std::string namePattern = "*." + ext;
  switch (formats::formatOrNone(format).readbackPlace) {
    case formats::ReadbackPlace::kReadbackFolder:
      break;
    case formats::ReadbackPlace::kTransferFolderRewritten:
      base = folders.pressTransferFolder;
      break;
    case formats::ReadbackPlace::kJobFolder: {
      if (places.muellerMartiniFolder.empty()) return std::nullopt;
      const std::string jobName = muellerMartiniJobName();
      if (jobName.empty()) return std::nullopt;
      base = places.muellerMartiniFolder;
      // For a job "A12" the folder is <muellerMartiniFolder>\A12.mm, after the name is made safe
      // as one path component.
      below = platform::safeFileNameComponent(jobName) + ".mm";
      namePattern = "KonfigNT." + ext;
      break;
    }
    case formats::ReadbackPlace::kKbaXmlFolder:
      base = places.kbaFolder;
      if (places.kbaRepro) below = "repro";
      // KBA leaves XML whatever the readback extension is.
      namePattern = "*.xml";
      break;
    case formats::ReadbackPlace::kTransferFolderStaticName:
      base = folders.pressTransferFolder;
      if (configuration.COL_GRO_STATIC_NAME) namePattern = "transfer." + ext;
      break;
    case formats::ReadbackPlace::kMachineNumberFolder:
      // Machine number 0 keeps the readback folder. For number 3 and transfer folder T, the folder
      // is T\3.
      if (configuration.MACHINE_NO == 0) break;
      base = folders.pressTransferFolder;
      below = std::to_string(configuration.MACHINE_NO);
      break;
  }
  if (base.empty()) return std::nullopt;
  const std::string folder = below.empty() ? base : base + "\\" + below;
  return watch_.newest(folder, namePattern);
}

}  // namespace kestavo::cycle
