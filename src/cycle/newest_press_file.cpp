#include "cycle/newest_press_file.h"

#include <utility>

#include "config/press_format_table.h"
#include "platform/file_name.h"
#include "platform/text.h"

namespace kestavo::cycle {
namespace {

constexpr char kPerretta[] = "Perretta(*.fs2200)";
constexpr char kMuellerMartini[] = "Müller Martini";
constexpr char kKbaXml[] = "KBA (*.xml)";
constexpr char kBoma[] = "Boma DWD(*.dwd)";
constexpr char kManugraf[] = "Manugraf (*.ink)";

}  // namespace

NewestPressFile::NewestPressFile(NewestPressFileContext context, CommandFileSystem& files,
                                 NewestFileWatch::WatchStarter startWatch)
    : context_(std::move(context)), watch_(files, std::move(startWatch)) {}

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
  auto formatIs = [&format](std::string_view name) {
    return platform::equalsIgnoreCase(format, name);
  };
  const std::string ext = config::formatExtension(format, context_.diskoraSubFormat);

  // A place below a folder that is not configured is no place: nothing is looked for
  // from the root of the file system.
  std::string base = folders.pressReadbackFolder();
  std::string below;
  std::string namePattern = "*." + ext;
  if (formatIs(kPerretta)) {
    base = folders.pressTransferFolder;
    namePattern = places.perrettaFileStem + "." + ext;
  } else if (formatIs(kMuellerMartini)) {
    if (places.muellerMartiniFolder.empty()) return std::nullopt;
    const std::string jobName = muellerMartiniJobName();
    if (jobName.empty()) return std::nullopt;
    base = places.muellerMartiniFolder;
    below = platform::safeFileNameComponent(jobName) + ".mm";
    namePattern = "KonfigNT." + ext;
  } else if (formatIs(kKbaXml)) {
    base = places.kbaFolder;
    if (places.kbaRepro) below = "repro";
    namePattern = "*.xml";
  } else if (formatIs(kBoma)) {
    base = folders.pressTransferFolder;
    if (configuration.COL_GRO_STATIC_NAME) namePattern = "transfer." + ext;
  } else if (formatIs(kManugraf) && configuration.MACHINE_NO != 0) {
    base = folders.pressTransferFolder;
    below = std::to_string(configuration.MACHINE_NO);
  }
  if (base.empty()) return std::nullopt;
  const std::string folder = below.empty() ? base : base + "\\" + below;
  return watch_.newest(folder, namePattern);
}

}  // namespace kestavo::cycle
