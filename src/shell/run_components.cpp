/*
 * Builds the run-time components from one RunState and wires them together: job reading, ink key
 * writing, the serial board, the card link, FTP, the switch box, job sending and saving, the
 * command cycle, the Diskora cycle and the Perretta file watch. The nested Adapters class
 * implements every collaborator interface the cycles ask for by forwarding to the concrete
 * components RunComponents owns, so the cycles never see those components directly. The
 * constructor's order matters: the reader, ink key writer, serial board and card link exist before
 * adapters_, and adapters_ exists before the sender, saver and cycles that hold pointers to it.
 * Several lambdas capture this and read members or state_ only when called, so they see later
 * changes.
 */
#include "shell/run_components.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "cycle/conversion_parts.h"
#include "cycle/cycle_folders.h"
#include "cycle/press_file_places.h"
#include "formats/conversion_context.h"
#include "formats/format_registry.h"
#include "formats/harris_rec2.h"
#include "formats/perretta.h"
#include "jobs/job_name_query.h"
#include "jobs/sibling_notifications.h"
#include "links/card_send_plan.h"
#include "links/card_side_settings.h"
#include "platform/file_system.h"
#include "platform/program_start.h"

namespace kestavo::shell {

// One card's connection as Start, Stop and Quit see it.
class RunComponents::CardConnection : public links::PressLink {
 public:
  // Holds a reference to the shared card link, so the link must outlive this connection;
  // RunComponents owns both.
  CardConnection(links::CardLink& link, links::Card card) : link_(link), card_(card) {}
  // The front card paces the link; the back card is polled along with it.
  bool open() override { return link_.connectCard(card_, card_ == links::Card::kFront); }
  // Also ends the retries of a card that went away.
  void close() override { link_.disconnectCard(card_, false); }
  bool isOpen() const override { return link_.connected(card_); }

 private:
  links::CardLink& link_;
  links::Card card_;
};

// The cycle's view of the other components.
class RunComponents::Adapters : public cycle::JobSending,
                                public cycle::PressSaving,
                                public cycle::JobReading,
                                public cycle::ReadbackWriting,
                                public cycle::ScreenControl,
                                public cycle::PerrettaScreenControl,
                                public cycle::SerialBoardDelivery,
                                public cycle::SerialBoardReceiving,
                                public cycle::PressDataReading,
                                public cycle::ProgramStarting,
                                public cycle::ConnectionDisplay,
                                public cycle::CardDelivery,
                                public cycle::CardLinkControl,
                                public cycle::FtpDelivery,
                                public cycle::FtpReadback,
                                public cycle::SwitchBox {
 public:
  // owner_ is used at call time, so each forwarder reaches whatever component the owner holds at
  // that moment. For example, it sees the switch box that startSwitchBox() installs.
  Adapters(RunComponents& owner, cycle::PressFilePlaces places)
      : owner_(owner), places_(std::move(places)) {}

  // This and the next forwarders pass straight through to the sender, saver and reader built in
  // the constructor before this object.
  cycle::JobOutcome sendJobToPress(const std::string& jobFile,
                                   cycle::JobAttempt attempt) override {
    return owner_.sender_->sendJobToPress(jobFile, attempt);
  }
  cycle::SaveOutcome saveFromPress(const std::string& pressFile) override {
    return owner_.saver_->saveFromPress(pressFile);
  }
  bool loadJobCommand(const std::string& jobFile) override {
    return owner_.reader_->loadJobCommand(jobFile);
  }
  void refreshPreview() override {
    // Unlike the card link's readCurrentJob lambda, this reads the current keys even when the
    // preview read fails, because readJobPreview's result is ignored here.
    owner_.reader_->readJobPreview(owner_.solvaneFiles_.currentJob);
    owner_.reader_->readCurrentKeys();
  }
  void writeInkKeys(const std::string& path) override {
    // The writer names its file within the readback folder itself.
    std::string fileName = jobs::kInkKeysFile;
    for (const char* name : {jobs::kInkKeysFrontFile, jobs::kInkKeysBackFile}) {
      const std::string_view candidate(name);
      // The size check keeps the subtraction from wrapping around when the path is shorter than
      // the candidate name, which would make compare throw.
      if (path.size() >= candidate.size() &&
          path.compare(path.size() - candidate.size(), candidate.size(), candidate) == 0) {
        fileName = name;
      }
    }
    // The writer reads readbackJob, which the cycle and the card link also change, so it is
    // written under dataLock.
    std::lock_guard<std::mutex> lock(owner_.state_.dataLock);
    owner_.inkKeyWriter_->writeInkKeys(owner_.state_.readbackJob, fileName);
  }
  // pending() is read without dataLock; only the write itself below takes the lock.
  bool inkKeysPending() const override { return owner_.inkKeyWriter_->pending(); }
  bool writePendingInkKeys() override {
    std::lock_guard<std::mutex> lock(owner_.state_.dataLock);
    return owner_.inkKeyWriter_->writePending();
  }
  void requestSynchronize(std::string_view jobName) override {
    const RunState& state = owner_.state_;
    const std::string& folder = state.configuration.PATH_PELLAM_COMMANDSDIR;
    // An empty folder would put the command at the root of the file system.
    if (folder.empty()) {
      state.log.writeLine("screen control command folder not configured");
      return;
    }
    // The job name is passed through unchanged, with the command word "Synchronize".
    jobs::notifyScreenControl(folder, jobName, "Synchronize", state.clock);
  }
  // The Harris console's file, read when a synchronize command asks for it.
  void readPressData() override {
    RunState& state = owner_.state_;
    // The Harris data is converted into readbackJob, so the lock is held for the whole read.
    std::lock_guard<std::mutex> lock(state.dataLock);
    formats::readHarrisPressData(owner_.conversionInto(owner_.folders_.pressTransferFolder),
                                 state.readbackJob);
  }
  // The receive program of Komori pq0 consoles; the cycle holds dataLock around it.
  void open(const std::string& program) override {
    // A failed start is only logged. The caller gets no result and carries on.
    if (!platform::startProgram(program)) {
      owner_.state_.log.writeLine("could not start " + program);
    }
  }
  // The console is asked through its screen-control program: Kestavo writes the console
  // file of the last sent job into the transfer folder and a command naming it.
  void requestPerrettaSynchronize(std::string_view /*jobName*/) override {
    // The job name is ignored; the command is driven by the console file written from sendJob
    // instead.
    const RunState& state = owner_.state_;
    const std::string& folder = places_.pressConsolePresetFolder;
    if (folder.empty()) {
      state.log.writeLine("press console preset folder not configured");
      return;
    }
    // The writer is handed to the notifier rather than called here, so the notifier decides when
    // the console file is written relative to its command.
    auto writePressFile = [&] {
      return formats::writePerrettaFs2200File(
          owner_.conversionInto(owner_.folders_.pressTransferFolder), state.sendJob);
    };
    // Uses places_, the copy taken at construction, for the preset folder, rather than reading the
    // configuration again.
    jobs::notifyScreenControlPerretta(folder, writePressFile, state.clock);
  }
  void showLinkState(bool connected, std::string_view text) override {
    // The bool is mapped to one of two conditions only; the text is passed on unchanged.
    owner_.state_.linkState.report(
        connected ? links::LinkCondition::kConnected : links::LinkCondition::kNotConnected, text);
  }

  bool sendJob(const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys) override {
    return owner_.serialBoard_->sendJob(sendJob, pressUnits, pressKeys);
  }
  Result receive(int units, int keys) override {
    // The sizes are kept so that convertIntoReadbackJob() later converts with the same unit and
    // key counts that were requested.
    receivedUnits_ = units;
    receivedKeys_ = keys;
    lastReadback_ = owner_.serialBoard_->readFromBoard(units, keys);
    switch (lastReadback_.received) {
      case links::SerialBoardLink::Received::kData:
        // Data with any unit missing counts as incomplete, so a readback with missing units is
        // never reported as full data.
        return lastReadback_.missingUnits.empty() ? Result::kData : Result::kIncomplete;
      case links::SerialBoardLink::Received::kNoData:
        return Result::kNoData;
      case links::SerialBoardLink::Received::kNotConnected:
        // kNotConnected falls out of the switch to the final return, as would any value the switch
        // does not name.
        break;
    }
    return Result::kNotConnected;
  }
  std::vector<int> missingUnits() const override {
    std::vector<int> units;
    // The board reports units counted from zero; the cycle gets them counted from one. For
    // example, {0, 2} becomes {1, 3}.
    for (const int unit : lastReadback_.missingUnits) units.push_back(unit + 1);
    return units;
  }
  // This must follow a receive(). Before any receive it converts with 0 units, 0 keys and an empty
  // readback.
  void convertIntoReadbackJob() override {
    std::lock_guard<std::mutex> lock(owner_.state_.dataLock);
    owner_.serialBoard_->readBoardReadback(receivedUnits_, receivedKeys_,
                                           owner_.state_.previewJob, owner_.state_.readbackJob,
                                           lastReadback_.missingUnits);
  }

  std::vector<cycle::CardSend> planJobSends(const cycle::CardSendFacts& facts) const override {
    std::vector<cycle::CardSend> sends;
    // The job file choice has an order. jobCommand wins over frontCommand, and if neither is set
    // the back job file is used.
    for (const links::PlannedCardSend& send : links::planCardSends(
             {.useTwoCards = facts.useTwoCards,
              .twoSided = facts.twoSided,
              .transferFront = facts.transferFront,
              .transferBack = facts.transferBack,
              .pressUnits = facts.pressUnits,
              .frontUnits = facts.frontUnits,
              .backUnits = facts.backUnits,
              .jobFile = facts.jobCommand     ? links::CardJobFile::kJob
                         : facts.frontCommand ? links::CardJobFile::kFrontJob
                                              : links::CardJobFile::kBackJob})) {
      // Each planned send becomes one CardSend: firstSide maps to side 0, otherwise side 1. Units
      // are always the press's total units, whichever card or side is sent.
      sends.push_back({.card = send.card,
                       .side = send.firstSide ? 0 : 1,
                       .units = facts.pressUnits,
                       .splitSides = send.splitSides,
                       .pauseBefore = send.pauseBefore});
    }
    return sends;
  }
  bool sendJob(const jobs::InkKeyJob& sendJob, const cycle::CardSend& send) override {
    // Side 0 is sent as the first side. Preset mode is always on for sends from the cycle.
    return owner_.cardLink_->sendCardJob(cardOf(send.card), sendJob,
                                         {.firstSide = send.side == 0,
                                          .splitSides = send.splitSides,
                                          .presetMode = true});
  }

  void stopRequest() override { owner_.cardLink_->stopPollPump(); }
  // A scan brings the console's values after the measurement, as a readback does.
  void startScanRequest() override { owner_.cardLink_->requestReadback(links::Card::kFront); }
  // The command copy is ignored; formatting only clears the console through the card link.
  void formatMedium(const std::string& /*commandCopy*/) override {
    owner_.cardLink_->sendClearConsole();
  }
  DataRequest startDataRequest(int card) override {
    // A request that cannot start returns kNotStarted without reading the outcome. Only an
    // incomplete outcome is told apart from a started one.
    if (!owner_.cardLink_->requestReadback(cardOf(card))) return DataRequest::kNotStarted;
    return owner_.cardLink_->readbackOutcome(cardOf(card)) == links::ReadbackOutcome::kIncomplete
               ? DataRequest::kIncomplete
               : DataRequest::kStarted;
  }

  // FtpDelivery and FtpReadback.
  bool isOpen() const override { return owner_.ftp_->isOpen(); }
  // The second argument is ignored; the whole folder is uploaded.
  bool uploadJob(const std::string& folder, const std::string&) override {
    return owner_.ftp_->putFolder(folder);
  }
  bool putFile(const std::string& localPath, const std::string& remoteName) override {
    return owner_.ftp_->putFile(localPath, remoteName);
  }
  bool fetchInkKeys(const std::string& localPath) override {
    // Only kFetched counts as success; every other fetch result returns false.
    return owner_.ftp_->fetchInkKeys(localPath) == links::FtpLink::Fetch::kFetched;
  }

  // Both switch calls drive relay F only.
  void switchOn() override { owner_.switchBox_->switchRelayF(true); }
  void switchOff() override { owner_.switchBox_->switchRelayF(false); }

 private:
  // 0 selects the front card; any other number selects the back card.
  static links::Card cardOf(int card) { return card == 0 ? links::Card::kFront : links::Card::kBack; }

  RunComponents& owner_;
  cycle::PressFilePlaces places_;
  // Zero until the first receive(); see convertIntoReadbackJob().
  int receivedUnits_ = 0;
  int receivedKeys_ = 0;
  // What the last receive brought, with the units that did not arrive whole.
  links::SerialBoardLink::Readback lastReadback_;
};

// state is taken by value and copied into state_. The components below keep references into
// state_, so they are tied to this object's lifetime.
RunComponents::RunComponents(RunState state) : state_(state) {
  const config::Configuration& configuration = state_.configuration;
  // The install name derived from the application path selects the job files within the documents
  // folder.
  const std::string installName = installNameFrom(state_.folders.appPath);
  solvaneFiles_ = jobs::solvaneJobFiles(state_.folders.documentsPath, installName);
  folders_ = cycle::cycleFolders(configuration, state_.pressConnection, state_.folders.appPath,
                                state_.folders.appDataPath);
  const cycle::CycleFolders& folders = folders_;
  // Each call queries the job database afresh through queryJobName().
  auto jobNameQuery = [this] { return queryJobName(); };
  const cycle::PressFilePlaces places =
      cycle::pressFilePlaces(configuration, state_.pressConnection);
  // One look at the press files for the cycle and the send alike.
  pressFiles_ = std::make_unique<cycle::NewestPressFile>(cycle::NewestPressFileContext{
      configuration, folders, places, state_.jobState, state_.sendJob, jobNameQuery,
      configuration.DISKORA_FILE_TYPE});

  // Some consoles get the preset files of a job as soon as it is taken over.
  auto presetWriter = [this](const std::string& folder) {
    const formats::FormatDescriptor& format =
        formats::formatOrNone(state_.configuration.PRESS_FORMAT);
    // Returns false when the configured press format has no preset writer, so nothing is written.
    if (format.presetWriter == nullptr) return false;
    // The conversion writes into the folder it was given, which is also passed on to the format's
    // writer.
    return format.presetWriter(conversionInto(folder), state_.sendJob, folder);
  };
  reader_ = std::make_unique<jobs::CurrentJobReader>(
      state_.log, state_.clock, configuration, formats::pressFormatFacts(), state_.jobState,
      jobs::JobRecords{state_.sendJob, state_.readbackJob, state_.previewJob,
                       state_.currentKeysJob},
      solvaneFiles_, jobNameQuery, presetWriter);
  // The ink key writer's log folder sits under the application data path.
  jobs::InkKeyWriterContext writerContext{state_.log, state_.clock, configuration,
                                          state_.jobState, folders.readbackFolder,
                                          state_.folders.appDataPath + "//Log"};
  // Transfers are set after the context is built and before it is moved into the writer.
  writerContext.transfers = state_.transfers;
  inkKeyWriter_ = std::make_unique<jobs::InkKeyWriter>(std::move(writerContext));
  serialBoard_ = std::make_unique<links::SerialBoardLink>(links::SerialBoardContext{
      state_.log, state_.clock, configuration, state_.folders.appDataPath,
      links::serialPortOpener(), &state_.linkState});
  // The card side settings are read once, from the application data folder, when the components
  // are built.
  const links::CardSettings cardSettings = links::cardSettingsFrom(
      links::readCardSideSettings(platform::realFileSystem(), state_.folders.appDataPath));
  cardLink_ = std::make_unique<links::CardLink>(links::CardLinkContext{
      .log = state_.log,
      .clock = state_.clock,
      .configuration = configuration,
      .jobState = state_.jobState,
      .readbackJob = state_.readbackJob,
      .previewJob = state_.previewJob,
      .currentKeysJob = state_.currentKeysJob,
      .files = platform::realFileSystem(),
      .appDataPath = state_.folders.appDataPath,
      .packageOptions =
          [this] {
            // Press paths are read each time packages are built, so later changes to
            // state_.pressPaths apply to the next send.
            const config::PressPaths& paths = state_.pressPaths;
            return links::CardPackageOptions{.sendCoater = paths.activateSendingCoater,
                                             .specialCharacters = paths.activateSendSpecialChars,
                                             .borderKeys = paths.borderKeyControlKba,
                                             .colourCodeTable = paths.colorsNumbering};
          },
      .settings = cardSettings,
      .loop = state_.loop,
      .linkState = &state_.linkState,
      // A job kept while the card was away goes out as soon as it answers.
      .linkBack = [this] { if (cycle_) cycle_->pressLinkBack(); },
      .readCurrentJob =
          [this] {
            // When the preview cannot be read, the current keys are not read and the link is told
            // the read failed.
            if (!reader_->readJobPreview(solvaneFiles_.currentJob)) return false;
            reader_->readCurrentKeys();
            return true;
          },
      .writeInkKeys = [this](const std::string& fileName) { adapters_->writeInkKeys(fileName); },
  });
  // Both connections share the one card link and differ only in the card they name.
  frontCard_ = std::make_unique<CardConnection>(*cardLink_, links::Card::kFront);
  backCard_ = std::make_unique<CardConnection>(*cardLink_, links::Card::kBack);
  links::FtpLinkContext ftpContext{
      state_.log, state_.clock, platform::realFileSystem(),
      [this] {
        // HOST_PORT is not used: a server on another port is written "host:port".
        const config::MainWindowSettings& settings = state_.mainWindow;
        // These settings are read on each call, so a change in state_.mainWindow reaches the next
        // connection.
        return links::FtpSettings{settings.HOST_ADDRESS, settings.HOST_USER_NAME,
                                  settings.ftpPassword(), settings.PATH_TOFTP,
                                  settings.PATH_FROMFTP, state_.configuration.ftpTls()};
      },
      [](std::string_view text) {
        // FTP messages go to standard output and are flushed at once, so they appear while a
        // transfer is still running.
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
      }};
  ftpContext.linkState = &state_.linkState;
  ftp_ = std::make_unique<links::FtpLink>(std::move(ftpContext));
  // Without the library every relay operation answers "not ready" and transfers go
  // ahead unswitched; startSwitchBox() loads it where it is wanted.
  switchBox_ = std::make_unique<links::SwitchBoxLink>(
      links::SwitchBoxContext{.log = state_.log,
                              .configuration = configuration,
                              .linkState = &state_.linkState},
      nullptr);
  // Built from the same places the pressFiles_ look used, so the adapters and the cycle see the
  // same press file locations.
  adapters_ = std::make_unique<Adapters>(*this, places);
  // All three delivery routes point at the one Adapters object; the sender chooses among them.
  cycle::PressDeliveries deliveries;
  deliveries.serialBoard = adapters_.get();
  deliveries.card = adapters_.get();
  deliveries.ftp = adapters_.get();
  cycle::JobSenderContext senderContext{
      state_.log, state_.clock, configuration, state_.pressPaths, state_.jobState,
      state_.sendJob, *reader_, state_.cycleState, folders, solvaneFiles_.currentJob,
      jobNameQuery, deliveries, configuration.DISKORA_FILE_TYPE, state_.clearingRoots,
      pressFiles_.get()};
  senderContext.transfers = state_.transfers;
  sender_ = std::make_unique<cycle::JobSender>(std::move(senderContext));
  // The saver receives dataLock along with readbackJob, so it can lock the job the other
  // components share.
  cycle::PressSaverContext saverContext{
      state_.log, state_.clock, configuration, state_.pressPaths, state_.jobState,
      state_.readbackJob, *reader_, *inkKeyWriter_, state_.cycleState, folders,
      solvaneFiles_.currentJob, configuration.DISKORA_FILE_TYPE, state_.dataLock, &state_.sendJob,
      &state_.previewJob};
  saverContext.transfers = state_.transfers;
  saver_ = std::make_unique<cycle::PressSaver>(std::move(saverContext));

  // Every collaborator slot points at the same Adapters object, one interface each.
  cycle::CycleCollaborators collaborators;
  collaborators.sender = adapters_.get();
  collaborators.saver = adapters_.get();
  collaborators.jobReader = adapters_.get();
  collaborators.readbackWriter = adapters_.get();
  collaborators.screenControl = adapters_.get();
  collaborators.perrettaScreenControl = adapters_.get();
  collaborators.serialBoard = adapters_.get();
  collaborators.connectionDisplay = adapters_.get();
  collaborators.cardLink = adapters_.get();
  collaborators.ftp = adapters_.get();
  collaborators.switchBox = adapters_.get();
  collaborators.harrisReader = adapters_.get();
  collaborators.programStarter = adapters_.get();
  // Once cycle_ exists, the card link's linkBack lambda reaches it. Before that, the lambda does
  // nothing.
  cycle_ = std::make_unique<cycle::CommandCycle>(
      cycle::CycleContext{configuration, folders, places, state_.jobState, state_.cycleState,
                          state_.sendJob, state_.readbackJob, state_.log, state_.clock,
                          &state_.dataLock, jobNameQuery, pressFiles_.get()},
      collaborators);

  // The wait is at least one minute; a configured 0 or negative value becomes 1 minute.
  diskora_ = std::make_unique<links::DiskoraLink>(links::DiskoraLinkContext{
      state_.log, state_.folders.appDataPath,
      std::chrono::minutes(std::max(configuration.DISKORA_WAIT_MINUTES, 1))});
  diskoraCycle_ = std::make_unique<cycle::DiskoraCycle>(cycle::DiskoraCycleContext{
      .configuration = configuration,
      .pressPaths = state_.pressPaths,
      .jobState = state_.jobState,
      .sendJob = state_.sendJob,
      .reader = *reader_,
      .state = state_.cycleState,
      .folders = folders,
      .currentJobPath = solvaneFiles_.currentJob,
      .log = state_.log,
      .clock = state_.clock,
      .emulator = *diskora_,
      .saver = adapters_.get(),
      .transferEnabled = state_.pressConnection.transferEnabled,
      .clearingRoots = state_.clearingRoots,
      .transfers = state_.transfers});

  // The watch also uses the adapters and gets the clock by address.
  perrettaWatch_ = std::make_unique<cycle::PerrettaFileWatch>(cycle::PerrettaFileWatchContext{
      configuration, folders, places, state_.cycleState, state_.log, adapters_.get(),
      &state_.clock});
}

RunComponents::~RunComponents() {
  // The pumps reach into the link; they end before anything else goes.
  if (cardLink_) {
    // Both cards are disconnected with false, as CardConnection::close() does, before any member
    // is destroyed.
    cardLink_->disconnectCard(links::Card::kFront, false);
    cardLink_->disconnectCard(links::Card::kBack, false);
  }
}

// The returned references stay valid as long as this RunComponents lives.
links::PressLink& RunComponents::frontCard() { return *frontCard_; }
links::PressLink& RunComponents::backCard() { return *backCard_; }

formats::ConversionContext RunComponents::conversionInto(const std::string& outputFolder) const {
  // A fresh context is built for each call from state_ and folders_. Only the output folder
  // differs between callers.
  return cycle::conversionContext({.configuration = state_.configuration,
                                   .pressPaths = state_.pressPaths,
                                   .jobState = state_.jobState,
                                   .log = state_.log,
                                   .clock = state_.clock,
                                   .folders = folders_,
                                   .sendJob = &state_.sendJob,
                                   .previewJob = &state_.previewJob,
                                   .clearable = state_.clearingRoots},
                                  outputFolder);
}

// The database settings are read from the configuration on every call. The query's report is kept
// in jobDatabaseReport_.
std::string RunComponents::queryJobName() {
  jobs::JobDatabaseSettings settings;
  settings.address = state_.configuration.JOBDB_ADDRESS;
  settings.port = state_.configuration.JOBDB_PORT;
  settings.user = state_.configuration.JOBDB_USER;
  settings.password = state_.configuration.JOBDB_PASSWORD;
  return jobs::queryJobName(settings, state_.log, {}, &jobDatabaseReport_);
}

void RunComponents::startSwitchBox() {
  const config::Configuration& configuration = state_.configuration;
  // Nothing changes unless the press format uses switch box transfers and switch box control is
  // configured; otherwise the library-less link from the constructor stays.
  if (!formats::formatOrNone(configuration.PRESS_FORMAT)
           .is(formats::CycleStep::kSwitchBoxTransfers) ||
      !configuration.SWITCHBOX_CONTROL) {
    return;
  }
  std::string problem;
  std::unique_ptr<links::SwitchBoxLibrary> library =
      links::loadSwitchBoxLibrary(state_.folders.appPath, &problem);
  // When loading fails, the library-less link stays in place and the reason is logged.
  if (library == nullptr) {
    state_.log.writeLine("sb_if f");
    state_.log.writeLine("switch box library not loaded:" + problem);
    return;
  }
  state_.log.writeLine("sb_if t");
  // Replaces the library-less link. The adapters pick up the new link at their next call, because
  // they read switchBox_ through owner_.
  switchBox_ = std::make_unique<links::SwitchBoxLink>(
      links::SwitchBoxContext{.log = state_.log,
                              .configuration = configuration,
                              .linkState = &state_.linkState},
      std::move(library));
  // After starting initialisation, the link is given two seconds before relay F is switched off.
  switchBox_->startInit(true);
  state_.clock.sleep(std::chrono::milliseconds(2000));
  switchBox_->switchRelayF(false);
}

// Goes to whichever switch box link is current, with or without the library.
void RunComponents::settingsSaved() { switchBox_->settingsChanged(); }

void RunComponents::runCyclePass(int timerId) {
  // The console's change notice comes first, as it would between two ticks.
  perrettaWatch_->check();
  // The Perretta check runs before the cycle pass, so a console change is seen in the same tick.
  cycle_->runPass(timerId);
}

void RunComponents::runDiskoraPass() { diskoraCycle_->runPass(); }

}  // namespace kestavo::shell
