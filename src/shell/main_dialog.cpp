/*
 * Owns the run's event loop, log, log upkeep, transfer history and link state, and drives the
 * press links. start() must run first: it reads the press settings files into the shared
 * configuration, sets up logging, removes leftovers, builds the run components from the dialog's
 * state, and then either starts or shows Stopped according to autostart. run() then blocks in the
 * loop, where timers fire the command cycle and the log upkeep, and a pump thread drives the
 * floppy-emulator pass. Start, Stop and Quit open and close the links chosen by the press format's
 * start link.
 */
#include "shell/main_dialog.h"

#include <ctime>

#include "config/clearable_folders.h"
#include "config/current_job_settings.h"
#include "config/machines_file.h"
#include "config/press_settings_paths.h"
#include "formats/format_registry.h"
#include "links/card_settings.h"
#include "links/card_side_settings.h"
#include "links/diskora_files.h"
#include "log/language_table.h"
#include "platform/files.h"
#include "platform/folder_clearing.h"
#include "platform/leftover_temporary_files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/title.h"

namespace kestavo::shell {

// The failure report and the link-state callback capture `this`, so they act only while the dialog
// exists; connection texts reach the observer through linkState_.
MainDialog::MainDialog(WorkingFolders folders, config::Configuration& configuration,
                       platform::Clock& clock, StateObserver& observer)
    : folders_(std::move(folders)),
      configuration_(configuration),
      clock_(clock),
      observer_(observer),
      log_(clock),
      logUpkeep_(log_, clock, folders_.appDataPath + "/Log"),
      transfers_(folders_.appDataPath + "/" + log::kTransferHistoryFileName, log_, clock),
      linkState_(log_, [this](std::string_view text) { observer_.connectionText(text); }) {
  // What a handler threw is told where the operator looks, with the lines it had held
  // back, and the run goes on.
  loop_.setFailureReport([this](const std::string& handler, const std::string& what) {
    // Releasing the held lines first puts them ahead of the alert, so the operator sees what led
    // up to the failure.
    log_.releaseHeldLines();
    log_.alert("internal error: " + what + " (" + handler + ")");
  });
}

// The ticker thread, whose pass calls into components_ and diskoraPass_, is stopped here, in the
// destructor body, before those members are destroyed.
MainDialog::~MainDialog() { stopTicker(); }

platform::ClearingRoots MainDialog::clearingRoots() const {
  // The roots are recomputed from the current settings on each call; start() hands one snapshot to
  // the run components.
  return config::clearableFolders(folders_.appDataPath, configuration_, pressConnection_);
}

formats::StartLink MainDialog::startLink() const {
  // The format is looked up on each call, so a format saved while stopped decides the links of the
  // next Start.
  return formats::formatOrNone(configuration_.PRESS_FORMAT).startLink;
}

void MainDialog::start() {
  const config::PressSettingsPaths settingsFiles = config::pressSettingsPaths(folders_.appDataPath);

  // Settings files, in the order Solvane's installation expects them to win.
  config::readPressPaths(settingsFiles.configCfg, folders_.documentsPath, configuration_,
                         pressPaths_);
  config::readMachines(settingsFiles.machinesCfg, mainWindow_);
  mainWindow_ =
      config::readMainWindowSettings(folders_.appDataPath, formats::pressFormatFacts());
  // The main window's own LANG replaces the language loaded at start-up; an empty value falls back
  // to ENGLISH.
  log::LanguageTable::instance().loadLanguage(
      folders_.appDataPath, mainWindow_.LANG.empty() ? "ENGLISH" : mainWindow_.LANG,
      log::LanguageLoad::kMainWindow);
  config::readPressConnection(settingsFiles.pressConnectionXml, folders_.documentsPath,
                              formats::pressFormatFacts(), configuration_, mainWindow_,
                              pressConnection_, &log_);
  config::readCurrentJobSettings(settingsFiles.currentJobCfg, pressPaths_);
  // Without a configured press folder, the folders that the main window's settings have
  // just made beside the data folder are the press folders for everyone.
  if (configuration_.PATH_INPUTPRESSDIR.empty()) {
    configuration_.PATH_INPUTPRESSDIR = mainWindow_.PATH_INPUTPRESSDIR;
  }
  if (configuration_.PATH_INPUTPRESSPRESETDIR.empty()) {
    configuration_.PATH_INPUTPRESSPRESETDIR = mainWindow_.PATH_INPUTPRESSPRESETDIR;
  }
  jobState_.dualConsole = pressConnection_.dualConsole;
  // The press's own description names its units; NO_UNITS of Kestavo.cfg (8 unless
  // set) only bounds the unit mapping.
  if (pressConnection_.units > 0) jobState_.pressUnits = pressConnection_.units;
  // NO_KEYS overrides the key count only when it is positive; zero or less keeps the job state's
  // own value.
  if (configuration_.NO_KEYS > 0) jobState_.pressKeys = configuration_.NO_KEYS;

  // One clean runs at once; after that, the timer calls cleanOnNewDay every kLogUpkeepInterval.
  logUpkeep_.clean();
  loop_.setTimer(kLogUpkeepTimer, kLogUpkeepInterval, [this] { logUpkeep_.cleanOnNewDay(); },
                 "log folder upkeep");

  // Only the text ON, in any letter case, enables logging; as saveSettings notes, the choice then
  // holds for the whole run.
  log_.setEnabled(platform::equalsIgnoreCase(configuration_.LOG_ENABLED, "ON"));
  if (log_.enabled()) {
    // Each file is named from the local time at which it starts, and the same naming supplies the
    // file opened on each new day.
    log_.setLogFile(newLogFileName());
    log_.setNewFileEachDay([this] { return newLogFileName(); });
  }
  // The status file is set whether or not logging is enabled.
  log_.setStatusFile(configuration_.PATH_COMMANDSDIR + "\\statusKestavo.xml");
  transfers_.load();

  if (configuration_.RIDEZA_INSTALLATION) {
    // A failed delete is logged with the system error code, and start-up goes on.
    if (!platform::deleteFile(configuration_.PATH_COMMANDSDIR + "\\synchronize.xml")) {
      log_.writeLine(platform::cformat("synchronize not deleted:%d", platform::lastError()));
    }
  }

  log_.writeLine("press format:" + configuration_.PRESS_FORMAT);
  if (startLink() == formats::StartLink::kCardLink) {
    log_.writeLine("card config file:" + folders_.appDataPath + "\\..\\configcard.cfg");
    log_.writeLine("press connection path:" + settingsFiles.pressConnectionXml);
    log_.writeLine("ip:" + configuration_.IP_ADDRESS);
    const links::CardSettings cardSettings = links::cardSettingsFrom(
        links::readCardSideSettings(platform::realFileSystem(), folders_.appDataPath));
    log_.writeLine(platform::cformat("receive timeout:%d", cardSettings.receivePolls));
  }
  log_.writeLine("app path:" + folders_.appPath);
  log_.writeLine("app data path:" + folders_.appDataPath);
  log_.writeLine("preset path:" + configuration_.PATH_PRESETDIR);
  log_.writeLine("to press path:" + configuration_.PATH_TOPRESSDIR);
  log_.writeLine("from press path:" + configuration_.PATH_FROMPRESSDIR);
  log_.writeLine("press path:" + configuration_.PATH_INPUTPRESSDIR);
  log_.writeLine("press type:" + configuration_.MACHINE_TYPE);
  if (const std::string warning = config::settingsFileWarning(configuration_); !warning.empty()) {
    log_.writeLine(warning);
  }
  for (const std::string& note : configuration_.readNotes) log_.writeLine(note);

  // Only the floppy-emulator format prepares its files, from the IP address and the card-side
  // settings read from the data folder.
  if (startLink() == formats::StartLink::kFloppyEmulatorTicker) {
    platform::FileSystem& files = platform::realFileSystem();
    links::prepareDiskoraFiles(
        files, log_, folders_.appDataPath,
        links::diskoraSettingValues(configuration_.IP_ADDRESS,
                                    links::readCardSideSettings(files, folders_.appDataPath)));
  }

  // A run killed while writing a file whole leaves its temporary file; a console that
  // lists its folder would see it. Folders first written later are looked at then.
  for (const std::string* folder :
       {&configuration_.PATH_COMMANDSDIR, &configuration_.PATH_INPUTPRESSDIR,
        &configuration_.PATH_INPUTPRESSPRESETDIR, &configuration_.PATH_TOPRESSDIR,
        &configuration_.PATH_FROMPRESSDIR, &folders_.appDataPath}) {
    platform::removeLeftoverTemporaryFiles(platform::realFileSystem(), *folder);
  }

  if (configuration_.DELETE_INPUT_PRESS_FOLDER) {
    // Only files go: sub-folders stay, which spares the Müller Martini ".olvar" folders.
    const platform::ClearingRoots roots = clearingRoots();
    for (const std::string& folder :
         {configuration_.PATH_INPUTPRESSDIR, configuration_.PATH_INPUTPRESSPRESETDIR}) {
      switch (roots.judge(folder)) {
        case platform::ClearingRoots::Verdict::kAllowed:
          platform::clearFolder(folder, roots);
          break;
        case platform::ClearingRoots::Verdict::kOutside:
          log_.writeLine("folder not cleared, not one Kestavo may empty:" + folder);
          break;
        case platform::ClearingRoots::Verdict::kProtected:
          log_.writeLine("folder not cleared, it holds the settings of Kestavo or Solvane:" +
                         folder);
          break;
      }
    }
  }

  // No send yet: the first file seen is never taken for the console's answer to one.
  cycleState.lastSendTime.reset();
  // The components are built only here, after every setting has been read; the cycle and ticker
  // passes check components_ for null, so they do nothing before this point.
  components_ = std::make_unique<RunComponents>(RunState{
      folders_, configuration_, mainWindow_, pressPaths_, pressConnection_, jobState_, sendJob,
      readbackJob, previewJob, currentKeysJob, cycleState, log_, clock_, dataLock_,
      clearingRoots(), observer_, linkState_, &loop_, &transfers_});
  // A link that was already set before start() is kept; only empty slots take the components' own
  // link.
  if (links_.serialBoard == nullptr) links_.serialBoard = &components_->serialBoard();
  if (links_.frontCard == nullptr) links_.frontCard = &components_->frontCard();
  if (links_.backCard == nullptr) links_.backCard = &components_->backCard();
  if (links_.ftp == nullptr) links_.ftp = &components_->ftp();
  components_->startSwitchBox();

  // An autostart value above zero starts the run as onStart does, connecting the link of the
  // format's start link; otherwise the ticker is stopped and Stopped is shown.
  if (mainWindow_.autostart > 0) {
    setCycleTimer();
    running_ = true;
    observer_.statusText("Running");
    if (startLink() == formats::StartLink::kFloppyEmulatorTicker) startTicker();
    if (startLink() == formats::StartLink::kSerialBoard) connectSerialBoard();
    if (startLink() == formats::StartLink::kCardLink) connectCards();
    if (startLink() == formats::StartLink::kFtp) connectFtp();
  } else {
    running_ = false;
    observer_.statusText("Stopped");
    stopTicker();
  }
}

std::string MainDialog::newLogFileName() const {
  // Names follow %Y%m%d_%H%M%S in local time, so the files sort in start order.
  return platform::cformat("%s//Log//%s.log", folders_.appDataPath.c_str(),
                           platform::formatTime("%Y%m%d_%H%M%S", clock_.localTime()).c_str());
}

// Answers a text for the operator. A save is refused while running if it would change the format
// or the card count. Otherwise the values replace the configuration, keeping its file path, are
// copied into the main window's settings, and have the press path files read again over them
// before the file is written.
std::string MainDialog::saveSettings(const config::Configuration& values) {
  // Stop and Quit close the links that the format (and the second card) opened at Start:
  // changed under a running connector, they would close the wrong ones.
  if (running_ && (values.PRESS_FORMAT != configuration_.PRESS_FORMAT ||
                   values.twoCards() != configuration_.twoCards())) {
    return "Configuration not saved: stop the connector before changing the press format "
           "or the second card";
  }
  const std::string configPath = configuration_.configPath;
  configuration_ = values;
  // The path the file was read from is kept, so the write goes back to the same file.
  configuration_.configPath = configPath;
  // As at start: without a configured press folder the main window's folders serve.
  if (configuration_.PATH_INPUTPRESSDIR.empty()) {
    configuration_.PATH_INPUTPRESSDIR = mainWindow_.PATH_INPUTPRESSDIR;
  }
  if (configuration_.PATH_INPUTPRESSPRESETDIR.empty()) {
    configuration_.PATH_INPUTPRESSPRESETDIR = mainWindow_.PATH_INPUTPRESSPRESETDIR;
  }
  mainWindow_.LOG_ENABLED = configuration_.LOG_ENABLED;
  mainWindow_.PRESS_FORMAT = configuration_.PRESS_FORMAT;
  mainWindow_.PATH_INPUTPRESSDIR = configuration_.PATH_INPUTPRESSDIR;
  mainWindow_.PATH_INPUTPRESSPRESETDIR = configuration_.PATH_INPUTPRESSPRESETDIR;
  mainWindow_.PATH_TOFTP = configuration_.PATH_TOFTP;
  mainWindow_.PATH_FROMFTP = configuration_.PATH_FROMFTP;
  mainWindow_.USE_2_CARDS = configuration_.USE_2_CARDS;
  // An empty host address stores kDefaultFtpServer in the main window's settings, while the
  // configuration keeps its empty value.
  mainWindow_.HOST_ADDRESS = configuration_.HOST_ADDRESS.empty()
                                 ? std::string(config::kDefaultFtpServer)
                                 : configuration_.HOST_ADDRESS;
  mainWindow_.HOST_USER_NAME = configuration_.HOST_USER_NAME;
  mainWindow_.HOST_USER_PASSWORD = configuration_.HOST_USER_PASSWORD;
  mainWindow_.HOST_PORT = configuration_.HOST_PORT;
  mainWindow_.WAIT_TIME = configuration_.WAIT_TIME;
  mainWindow_.MACHINE_NO = configuration_.MACHINE_NO;
  mainWindow_.MACHINE_TYPE = configuration_.MACHINE_TYPE;
  mainWindow_.SERIAL_PORT = configuration_.SERIAL_PORT;
  mainWindow_.SERIAL_BAUDRATE = configuration_.SERIAL_BAUDRATE;
  mainWindow_.SERIAL_PARITY = configuration_.SERIAL_PARITY;
  mainWindow_.SERIAL_DATABITS = configuration_.SERIAL_DATABITS;
  mainWindow_.SERIAL_STOPBITS = configuration_.SERIAL_STOPBITS;
  mainWindow_.SERIAL_DELLAY_BETWEEN_BYTES = configuration_.SERIAL_DELLAY_BETWEEN_BYTES;
  mainWindow_.autostart = configuration_.AUTOSTART ? 1 : 0;
  mainWindow_.DUCTOR_FACTORMM = configuration_.DUCTOR_FACTORMM;
  // The components are told only after the values are in place, so they see the saved settings.
  if (components_) components_->settingsSaved();

  // The log stays on or off for the whole run; a save starts its next file.
  if (log_.enabled()) log_.setLogFile(newLogFileName());

  const config::PressSettingsPaths settingsFiles = config::pressSettingsPaths(folders_.appDataPath);
  // Reading the press paths again lets the settings files win over the saved values, as they do at
  // start.
  config::readPressPaths(settingsFiles.configCfg, folders_.documentsPath, configuration_,
                         pressPaths_);
  config::readCurrentJobSettings(settingsFiles.currentJobCfg, pressPaths_);

  // A failed write still leaves the new values in effect for this run; only the file on disk is
  // unchanged.
  if (!configuration_.write(&log_)) return "Configuration not saved: Kestavo.cfg could not be written";
  return "Configuration saved";
}

void MainDialog::run() {
  // Quit signals go to onClose, which logs and quits the loop; run() returns once loop_.quit() has
  // been called.
  platform::handleQuitSignals(loop_, [this] { onClose(); });
  loop_.run();
}

void MainDialog::startTicker() {
  // A second start is ignored while a ticker exists.
  if (ticker_ != nullptr) return;
  ticker_ = std::make_unique<platform::PumpThread>(loop_, kTickerInterval, [this] {
    // A pass placed in diskoraPass_ is used instead of the components' own pass.
    if (diskoraPass_) {
      diskoraPass_();
    } else if (components_ != nullptr) {
      components_->runDiskoraPass();
    }
  }, "floppy-emulator pass");
}

void MainDialog::stopTicker() {
  if (ticker_ == nullptr) return;
  // The ticker is stopped first and then destroyed; a second call does nothing.
  ticker_->stop();
  ticker_.reset();
}

bool MainDialog::openLink(links::PressLink* link) {
  // A missing link counts as a failed open.
  return link != nullptr && link->open();
}

void MainDialog::connectSerialBoard() {
  if (openLink(links_.serialBoard)) {
    linkState_.report(links::LinkCondition::kConnected, "Connection OK");
  } else {
    linkState_.report(links::LinkCondition::kNotConnected, "Not connected");
  }
}

void MainDialog::connectCards() {
  // The cards report how their connects went.
  linkState_.report(links::LinkCondition::kConnecting, "Not connected");
  openLink(links_.frontCard);
  // The back card is opened only when two cards are configured, and the result of either open is
  // not used here.
  if (configuration_.twoCards()) openLink(links_.backCard);
}

void MainDialog::onConnectCards() {
  // Does nothing unless the format uses cards and start() has built the components.
  if (startLink() != formats::StartLink::kCardLink || components_ == nullptr) return;
  components_->cardLink().connectCards();
}

void MainDialog::showStoppedState() {
  // Runs after the links are closed; it stops the cycle and, for the floppy emulator, the ticker,
  // without touching any link.
  loop_.killTimer(kCycleTimer);
  if (startLink() == formats::StartLink::kFloppyEmulatorTicker) stopTicker();
  running_ = false;
  observer_.statusText("Stopped");
}

void MainDialog::connectFtp() {
  if (openLink(links_.ftp)) {
    linkState_.report(links::LinkCondition::kConnected, "connected");
  } else {
    linkState_.report(links::LinkCondition::kNotConnected, "Not connected");
  }
}

void MainDialog::closeLink(links::PressLink* link) {
  if (link != nullptr && link->isOpen()) link->close();
}

void MainDialog::setCycleTimer() {
  // Fires every second while running, and the pass is handed kCycleTimer as its timer id.
  loop_.setTimer(kCycleTimer, std::chrono::milliseconds(1000), [this] {
    if (components_ != nullptr) components_->runCyclePass(kCycleTimer);
  }, "command cycle");
}

void MainDialog::onStart() {
  setCycleTimer();
  switch (startLink()) {
    case formats::StartLink::kFloppyEmulatorTicker:
      startTicker();
      break;
    case formats::StartLink::kSerialBoard:
      connectSerialBoard();
      break;
    case formats::StartLink::kCardLink:
      connectCards();
      break;
    case formats::StartLink::kFtp:
      connectFtp();
      break;
    case formats::StartLink::kNone:
      break;
  }
  // Running is shown even when the link failed to open; the link state reports that failure
  // separately.
  running_ = true;
  observer_.statusText("Running");
}

void MainDialog::closeLinks() {
  switch (startLink()) {
    case formats::StartLink::kCardLink:
      // Closed or not, a card link may be retrying a card that went away: Stop ends that.
      if (links_.frontCard != nullptr) links_.frontCard->close();
      if (configuration_.twoCards() && links_.backCard != nullptr) links_.backCard->close();
      break;
    case formats::StartLink::kSerialBoard:
      closeLink(links_.serialBoard);
      break;
    case formats::StartLink::kFtp:
      closeLink(links_.ftp);
      break;
    // Formats without an opened link return before linkState_.closed(), so their link state is
    // left as it is.
    case formats::StartLink::kFloppyEmulatorTicker:
    case formats::StartLink::kNone:
      return;
  }
  linkState_.closed();
}

void MainDialog::onStop() {
  loop_.killTimer(kCycleTimer);
  if (startLink() == formats::StartLink::kFloppyEmulatorTicker) stopTicker();
  closeLinks();
  showStoppedState();
}

void MainDialog::onClose() {
  log_.writeLine("closing");
  onQuit();
}

void MainDialog::onQuit() {
  // The guard makes the shutdown run once, whether Quit comes through the dialog or through a
  // signal routed via onClose.
  if (quitting_) return;
  quitting_ = true;
  log_.writeLine("quiting");
  closeLinks();
  if (configuration_.PELLAM_CONTROL) {
    // The helper program is looked for beside the installation folder, and every running process
    // started from that path is ended.
    const std::string program = folders_.appPath + "\\..\\PellamControlUDP\\PellamControlUDP.exe";
    log_.writeLine("closing PellamControlUDP" + program);
    platform::terminateProcessesRunning(program);
  }
  // The ticker is stopped and every timer killed before the loop quits, so nothing fires on the
  // way out.
  stopTicker();
  loop_.killTimer(kCycleTimer);
  loop_.killTimer(kLogUpkeepTimer);
  loop_.quit();
}

}  // namespace kestavo::shell
