/*
 * Builds the JMF command text for the screen-control program and writes it into a command file.
 * One variant writes the command only after a Perretta press file has been written. The file also
 * keeps a single installation version marker in the data folder. screenControlCommand does all the
 * formatting, and the notify functions only fetch the clock's local time and write the result.
 */
#include "jobs/sibling_notifications.h"

#include "log/status_document.h"
#include "platform/files.h"
#include "platform/text.h"
#include "xml/xml_node.h"

namespace kestavo::jobs {
namespace {

constexpr char kDeclaration[] = "<?xml version='1.0' encoding='utf-8'?> ";

}  // namespace

std::string screenControlCommand(std::string_view jobName, std::string_view jobAction,
                                 const platform::CalendarTime& localTime) {
  xml::XmlNode root("JMF");
  root.addAttribute("SenderID", "Tolvik Management System");
  root.addAttribute("Version", "1.3");
  root.addAttribute("xmlns", log::kJdfNamespace);
  root.addAttribute("xmlns:olvar", log::kOlvarNamespace);

  xml::XmlNode* command = root.addChild("Command");
  command->addAttribute("ID", "cmd.1");
  command->addAttribute("Type", "Resource");
  // The local time is stamped with a literal GMT suffix, so a clock one hour ahead of UTC turns
  // 07:05:03 UTC into 08:05:03GMT.
  command->addAttribute("Time", platform::formatTime("%Y-%m-%dT%H:%M:%SGMT", localTime));

  xml::XmlNode* action = command->addChild("olvar:command");
  action->addAttribute("Job_Name", std::string(jobName));
  action->addAttribute("Job_Action", std::string(jobAction));

  // The printer encodes quotes and ampersands, so any job name stays one attribute.
  return kDeclaration + root.print();
}

void notifyScreenControl(std::string_view folder, std::string_view jobName,
                         std::string_view jobAction, const platform::Clock& clock) {
  const std::string text = screenControlCommand(jobName, jobAction, clock.localTime());
  platform::writeFile(std::string(folder) + kScreenControlCommandFile, text);
}

void notifyScreenControlPerretta(std::string_view folder,
                                 const std::function<std::string()>& writePerrettaFile,
                                 const platform::Clock& clock, std::string_view jobAction) {
  // An empty callable counts as a writer that failed.
  const std::string pressFile = writePerrettaFile ? writePerrettaFile() : std::string();
  // A command that names a file which was never written would send the operator's
  // screen after nothing.
  if (pressFile.empty()) return;
  notifyScreenControl(folder, pressFile, jobAction, clock);
}

void markAppVersion(std::string_view appDataPath) {
  const std::string folder(appDataPath);
  for (const platform::FileInfo& found : platform::findFiles(folder + "\\AppVersion*.txt")) {
    // The current marker is skipped in any letter case, so this loop never deletes it.
    if (found.isDirectory || platform::equalsIgnoreCase(found.name, kAppVersionMarker)) continue;
    platform::deleteFile(found.path);
    // Only the first other marker listed goes per call; a second older one stays until a later
    // call.
    break;
  }
  // Create-new: a marker that is there already keeps its content and times.
  platform::File::open(folder + "\\" + kAppVersionMarker, platform::OpenMode::kCreateNew);
}

}  // namespace kestavo::jobs
