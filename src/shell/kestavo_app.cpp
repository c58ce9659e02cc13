/*
 * Runs the program from start to exit in a fixed order: working folders, the system version check,
 * the data folder with its Log and Temp sub-folders, the single-instance lock, the configuration
 * and language texts, the press-format check, and then the main dialog with its first-run notice,
 * operator page and optional tray icon. In icon mode a message goes to a box; otherwise, or when
 * no box is shown, it goes to the messages stream. The lock is held in a member, so it lasts as
 * long as the app object.
 */
#include "shell/kestavo_app.h"

#include "formats/format_registry.h"
#include "jobs/sibling_notifications.h"
#include "log/language_table.h"
#include "platform/documents_folder.h"
#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "platform/tray_icon.h"
#include "shell/first_run.h"
#include "shell/main_dialog.h"
#include "shell/operator_page.h"
#include "shell/state_observer.h"
#include "shell/title.h"
#include "shell/tray_presence.h"

namespace kestavo::shell {

namespace {

constexpr const char* kUnsupportedSystem =
    "Supported Windows version are XP and 7. Application will now exit.";

using VersionFunction = unsigned (*)();

}  // namespace

KestavoApp::KestavoApp(platform::Clock& clock, StateObserver& observer, std::FILE* messages)
    : clock_(clock), observer_(observer), messages_(messages) {}

void KestavoApp::message(const std::string& text, platform::MessageWait wait) {
  // When the box is not shown, the text still falls through to the stream, so no start-up message
  // is lost.
  if (iconMode_ && platform::showMessageBox(kTitleText, text, wait)) return;
  std::fprintf(messages_, "%s\n", text.c_str());
  std::fflush(messages_);
}

bool KestavoApp::checkWindowsVersion(const std::string& appPath) {
  auto library = platform::DynamicLibrary::open(appPath + "\\OSInfo.dll");
  if (!library) return false;
  auto major = reinterpret_cast<VersionFunction>(library->symbol("GetMajorOSVersion"));
  auto minor = reinterpret_cast<VersionFunction>(library->symbol("GetMinorOSVersion"));
  if (major == nullptr || minor == nullptr) return false;
  const unsigned majorVersion = major();
  const unsigned minorVersion = minor();
  library->leak();  // never unloaded
  // Version 6.1 or later passes: 6.1 and 10.0 pass, while 6.0 fails.
  return (majorVersion == 6 && minorVersion >= 1) || majorVersion > 6;
}

int KestavoApp::run() {
  folders_.documentsPath = platform::documentsFolder();
  folders_.appPath = platform::currentDirectory();

  if (!checkWindowsVersion(folders_.appPath)) {
    message(kUnsupportedSystem);
    return 1;
  }

  // The data folder depends on the installation name taken from the program's folder, so it is
  // worked out only after the version check and before anything is created or locked there.
  folders_.appDataPath = appDataPathFor(folders_.documentsPath, installNameFrom(folders_.appPath));
  // One level each: missing parents stay missing, and the file operations in them fail
  // and report as they would on a machine where Solvane is not installed.
  platform::makeDirectory(folders_.appDataPath);
  platform::makeDirectory(folders_.appDataPath + "/Log");
  platform::makeDirectory(folders_.appDataPath + "/Temp");

  if (platform::InstanceLock::acquire(folders_.appPath, &instanceLock_) ==
      platform::InstanceLock::Result::kHeldByAnother) {
    message(log::LanguageTable::instance().languageText("MSG_l9"));
    return 0;
  }

  configuration_.read(folders_.appDataPath + "/Kestavo.cfg");
  if (configuration_.LANG.empty()) configuration_.LANG = "ENGLISH";
  log::LanguageTable::instance().loadLanguage(folders_.appDataPath, configuration_.LANG,
                                              log::LanguageLoad::kStartUp);

  if (!formats::isAcceptedAtStartup(configuration_.PRESS_FORMAT)) {
    message(log::LanguageTable::instance().languageText("MSG_16"));
    return 1;
  }
  jobs::markAppVersion(folders_.appDataPath);

  RememberingObserver shown(observer_);
  MainDialog dialog(folders_, configuration_, clock_, shown);
  dialog.activityLog().setMirrorStream(logMirror_);
  dialog.start();
  // The notice is built from the dialog's configuration after start(), because start() reads the
  // press settings files into it.
  const std::string notice = firstRunNotice(folders_, dialog.configuration());
  if (!notice.empty()) {
    dialog.activityLog().writeLine(notice);
    // kNo lets the run continue without waiting for the box to be closed.
    message(notice, platform::MessageWait::kNo);
  }
  {
    // The page and the icon serve while the loop runs and end before the dialog, whose
    // loop their requests use.
    OperatorRunOfDialog operatorRun(dialog, shown);
    std::unique_ptr<OperatorPage> page =
        OperatorPage::start(dialog, operatorRun, iconMode_ ? nullptr : pageOutput_, messages_);
    std::unique_ptr<TrayPresence> presence;
    std::unique_ptr<platform::TrayIcon> icon;
    if (iconMode_) {
      // The tray callbacks capture `presence` by reference, so the icon is reset before `presence`
      // below.
      presence = std::make_unique<TrayPresence>(operatorRun, installNameFrom(folders_.appPath),
                                                page ? page->address() : std::string(),
                                                &platform::openInBrowser);
      icon = platform::makeTrayIcon(
          folders_.appPath,
          {[&presence](platform::TrayCommand command) { presence->command(command); },
           [&presence] { presence->refresh(); }});
      if (icon == nullptr) dialog.activityLog().writeLine("notification-area icon not shown");
      presence->showOn(icon.get());
    }
    // Blocks until Quit ends the dialog's loop.
    dialog.run();
    // A menu entry chosen now gives up at once rather than wait for the ended loop.
    operatorRun.end();
    icon.reset();
    presence.reset();
    page.reset();
  }
  return 0;
}

}  // namespace kestavo::shell
