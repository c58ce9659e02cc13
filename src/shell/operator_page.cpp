/*
 * Builds the operator page's picture of a run and carries the page's requests to the main loop.
 * OperatorRunOfDialog keeps a copy of the state only the loop may read (viewOnLoop). refresh()
 * retakes that copy after every loop handler and stores it under copyMutex_. view() hands out the
 * copy topped up with the parts that have locks of their own, so it never waits for the loop,
 * while act() and saveSettings() run their work on the loop through sendWithin and give up after
 * actionWait_ or once end() is called. OperatorPage::start() removes an old token file, binds the
 * server, writes the new address to the token file and prints where it is.
 */
#include "shell/operator_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "formats/format_registry.h"
#include "platform/files.h"
#include "platform/journal_stream.h"
#include "platform/text.h"
#include "web/access.h"
#include "web/link_lines.h"
#include "web/zone_sets.h"

namespace kestavo::shell {
namespace {

// A null link reads as not connected, the same as one that is closed.
std::string openState(const links::PressLink* link) {
  return link != nullptr && link->isOpen() ? "connected" : "not connected";
}

constexpr char kNotUsed[] = "not used by the press format";

// Which of the log's lines belong to the link of the links page named `id`.
web::PageLink pageLinkOf(std::string_view id) {
  // Any other id, "card" included, gets the card's lines.
  if (id == "serial") return web::PageLink::kSerialBoard;
  if (id == "ftp") return web::PageLink::kFtp;
  if (id == "switchbox") return web::PageLink::kSwitchBox;
  return web::PageLink::kCard;
}

// The serial board when the press format starts on it; every other start link, FTP included,
// counts as the card for the traffic lines.
web::PageLink trafficLinkOf(const std::string& format) {
  return formats::formatOrNone(format).startLink == formats::StartLink::kSerialBoard
             ? web::PageLink::kSerialBoard
             : web::PageLink::kCard;
}

// The parts of the view that are kept under locks of their own and may be read from any
// thread at any time: read when the page asks, they go on while the loop is busy.
void takeLiveParts(web::RunView& view, MainDialog& dialog, const RememberingObserver& shown) {
  const log::ActivityLog& log = dialog.activityLog();
  view.connection = shown.connection();
  view.statusEntries = log.statusEntries();
  view.logFile = platform::resolvePath(log.logFile());
  view.logTail = log.recentLines();
  // Whole seconds since the epoch of the dialog's own clock rather than the system's, so a manual
  // clock sets what the page counts from.
  view.nowUnixSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                            dialog.clock().now().time_since_epoch())
                            .count();
  // view.settings comes from the copy made by viewOnLoop, so this is the format of the last
  // refresh.
  const web::PageLink trafficLink = trafficLinkOf(view.settings.PRESS_FORMAT);
  // Each link's lines are cut from the log tail just read, at most kLinkLinesShown of them, so a
  // link's lines never come from a later tail.
  for (web::LinkView& link : view.links) {
    link.lines = web::lastLinesOf(pageLinkOf(link.id), view.logTail, trafficLink, kLinkLinesShown);
  }
}

std::string fileNameOf(const std::string& path) {
  // The part after the last '/' of the normalized path; a path with no '/' comes back whole.
  const std::string normal = platform::normalizePath(path);
  const std::size_t slash = normal.find_last_of('/');
  return slash == std::string::npos ? normal : normal.substr(slash + 1);
}

}  // namespace

// Runs only on the loop thread (through refresh), since it reads the dialog's configuration, cycle
// state, components and links.
web::RunView OperatorRunOfDialog::viewOnLoop() const {
  MainDialog& dialog = dialog_;
  const config::Configuration& settings = dialog.configuration();
  web::RunView view;
  view.running = dialog.running();
  view.timerOn = dialog.loop().hasTimer(MainDialog::kCycleTimer);
  view.format = settings.PRESS_FORMAT;
  view.statusFile = platform::resolvePath(settings.PATH_COMMANDSDIR + "\\statusKestavo.xml");
  view.lastJob = dialog.cycleState.lastJobSent;
  view.lastJobAt = dialog.cycleState.lastJobSentAt;
  view.lastJobRefusal = dialog.cycleState.lastJobRefusal;
  const RunComponents* parts = dialog.components();
  // There are no readback fields until a readback has been saved, or when the run has no
  // components; readbackZones then stays empty.
  if (parts != nullptr && parts->inkKeyWriter().lastSaved()) {
    const jobs::InkKeyWriter::Saved& saved = *parts->inkKeyWriter().lastSaved();
    // For example, a path ending in "rb1.xml" with job "Front" gives "rb1.xml of Front"; with an
    // empty job name it gives just "rb1.xml".
    view.lastReadback = fileNameOf(saved.path) + (saved.jobName.empty() ? "" : " of " + saved.jobName);
    view.lastReadbackAt = saved.savedAt;
    view.readbackZones = web::zonesOfReadback(saved.job, fileNameOf(saved.path));
    // Name and time are set on the zones after zonesOfReadback; logOddRecords tells each record
    // once, keyed on this `at`.
    view.readbackZones->jobName = saved.jobName;
    view.readbackZones->at = saved.savedAt;
  }
  // Taken with the pictures, so that a readback in the list is never missing from them.
  view.transfers = dialog.transferHistory().events();
  // An empty delivery time means nothing has been delivered yet, and sentZones stays empty.
  if (!dialog.cycleState.lastDeliveredAt.empty()) {
    view.sentZones = web::zonesOfSentJob(dialog.cycleState.lastDeliveredJob);
    view.sentZones->at = dialog.cycleState.lastDeliveredAt;
  }
  // Copied whole: takeLiveParts reads PRESS_FORMAT from here, and the settings page shows these
  // values.
  view.settings = settings;

  const formats::StartLink startLink = formats::formatOrNone(settings.PRESS_FORMAT).startLink;
  const PressLinks& links = dialog.pressLinks();
  // Their lines come from the log when the page asks (pageLinkOf).
  auto linkView = [](const char* id, const char* name, std::string state) {
    return web::LinkView{id, name, std::move(state), {}};
  };
  // All four links are always listed, in the order card, serial, FTP, switch box; a link the
  // format does not start on reads kNotUsed.
  std::string cardState = kNotUsed;
  if (startLink == formats::StartLink::kCardLink) {
    cardState = "front card " + openState(links.frontCard);
    // The back card is named only when the settings have two cards.
    if (settings.twoCards()) cardState += ", back card " + openState(links.backCard);
  }
  view.links.push_back(linkView("card", "Console card", cardState));
  view.links.push_back(linkView(
      "serial", "Serial board",
      startLink == formats::StartLink::kSerialBoard
          ? openState(links.serialBoard) + " (" + settings.SERIAL_PORT + ")"
          : std::string(kNotUsed)));
  view.links.push_back(linkView("ftp", "FTP server",
                                startLink == formats::StartLink::kFtp ? openState(links.ftp)
                                                                      : std::string(kNotUsed)));
  // The FTP warning is shown only when FTP is the start link and its link object exists.
  if (startLink == formats::StartLink::kFtp && links.ftp != nullptr) {
    view.links.back().warning = links.ftp->warning();
  }
  // The switch box does not depend on the format: its state follows SWITCHBOX_CONTROL and the
  // state of the link.
  std::string boxState = "off (SWITCHBOX_CONTROL)";
  if (settings.SWITCHBOX_CONTROL) {
    const links::SwitchBoxLink* box = parts != nullptr ? parts->switchBox() : nullptr;
    // No components, no switch-box link, or a library that did not load: all three read the same
    // way.
    if (box == nullptr || !box->libraryLoaded()) {
      boxState = "library not loaded: transfers go unswitched";
    } else if (box->ready()) {
      boxState = "ready (" + settings.SWITCHBOX_IP + ")";
    } else {
      boxState = std::string(box->initialising() ? "connecting" : "not connected") + " (" +
                 settings.SWITCHBOX_IP + ")";
    }
  }
  view.links.push_back(linkView("switchbox", "Switch box", boxState));
  return view;
}

std::string loopActivityText(const std::optional<platform::EventLoop::Activity>& activity,
                             std::chrono::steady_clock::time_point now) {
  if (!activity) return {};
  const bool described = !activity->work.empty();
  // With the handler's own words, the time counts from when they were given (workSince); otherwise
  // it counts from the handler's start.
  const auto since = described ? activity->workSince : activity->since;
  // Truncated to whole seconds and never negative. For example, work given at 2 s and now at 12.4
  // s gives "... for 10 s".
  const long long seconds =
      std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(now - since).count());
  return platform::cformat("%s for %lld s", (described ? activity->work : activity->handler).c_str(),
                           seconds);
}

OperatorRunOfDialog::OperatorRunOfDialog(MainDialog& dialog, const RememberingObserver& shown,
                                         std::chrono::milliseconds actionWait)
    : dialog_(dialog), shown_(shown), actionWait_(actionWait) {
  platform::EventLoop& loop = dialog_.loop();
  // Before the loop runs, the thread that will run it is the one here.
  if (!loop.running() || !loop.send([this] { refresh(); }, nullptr, "operator page view")) {
    refresh();
  }
  // From here on, every handler the loop runs is followed by a new copy, so the copy is never
  // older than the handler now running.
  loop.setAfterEachHandler([this] { refresh(); });
}

// Cleared, so that the loop never calls refresh on a destroyed run.
OperatorRunOfDialog::~OperatorRunOfDialog() { dialog_.loop().setAfterEachHandler({}); }

void OperatorRunOfDialog::logOddRecords(const web::RunView& view) {
  // Each kind of record remembers the `at` it last told; the same time again says nothing, and a
  // record with no notes just marks its time.
  auto tell = [&](const std::optional<web::ZoneSet>& set, const char* what, std::string& notedAt) {
    if (!set || set->at == notedAt) return;
    notedAt = set->at;
    for (const std::string& note : set->notes) {
      dialog_.activityLog().writeLine(std::string("ink zones of the ") + what + " " +
                                      set->jobName + ": " + note);
    }
  };
  tell(view.sentZones, "job sent", sentNotedAt_);
  tell(view.readbackZones, "readback", readbackNotedAt_);
}

// The view is built before the lock is taken, so a view() on another thread waits only for the
// move, not for viewOnLoop.
void OperatorRunOfDialog::refresh() {
  web::RunView view = viewOnLoop();
  logOddRecords(view);
  std::lock_guard<std::mutex> lock(copyMutex_);
  copy_ = std::move(view);
}

// Answers nothing once end() was called or the loop has ended. Otherwise it copies copy_ under the
// lock and adds the live parts outside it, with no wait for the loop.
std::optional<web::RunView> OperatorRunOfDialog::view() {
  if (ended_ || dialog_.loop().ended()) return std::nullopt;
  web::RunView view;
  {
    std::lock_guard<std::mutex> lock(copyMutex_);
    view = copy_;
  }
  takeLiveParts(view, dialog_, shown_);
  view.loopActivity = loopActivityText(dialog_.loop().activity(), std::chrono::steady_clock::now());
  return view;
}

web::ActionAnswer OperatorRunOfDialog::act(web::Action action) {
  // The press runs on the loop thread only if it gets there within actionWait_; ended_ lets end()
  // make the wait give up.
  switch (dialog_.loop().sendWithin([&] {
    switch (action) {
      case web::Action::kStart:
        dialog_.onStart();
        break;
      case web::Action::kStop:
        dialog_.onStop();
        break;
      case web::Action::kQuit:
        dialog_.onQuit();
        break;
    }
  }, actionWait_, &ended_, "operator page action")) {
    case platform::EventLoop::SendResult::kRan:
      return web::ActionAnswer::kDone;
    case platform::EventLoop::SendResult::kBusy:
      return web::ActionAnswer::kBusy;
    // Not run (the loop ended, or end() was called) falls through to kEnding.
    case platform::EventLoop::SendResult::kNotRun:
      break;
  }
  return web::ActionAnswer::kEnding;
}

std::optional<web::SaveOutcome> OperatorRunOfDialog::saveSettings(
    const web::SettingsChange& change) {
  std::optional<web::SaveOutcome> outcome;
  // The copy of the configuration, the change and the save all run on the loop thread, in one
  // handler.
  const platform::EventLoop::SendResult result = dialog_.loop().sendWithin([&] {
    web::SaveOutcome done;
    config::Configuration values = dialog_.configuration();
    // change edits the copy and returns what it refuses. Any refusal skips the save, leaves the
    // message empty, and answers the edited copy.
    done.refused = change(values, dialog_.clearingRoots());
    if (done.refused.empty()) done.message = dialog_.saveSettings(values);
    // After a save, the settings answered are the dialog's own as saveSettings left them, not the
    // copy that was handed in.
    done.settings = done.refused.empty() ? dialog_.configuration() : values;
    outcome = std::move(done);
  }, actionWait_, &ended_, "operator page settings");
  // Busy is an outcome of its own; any other result that did not run answers nothing.
  if (result == platform::EventLoop::SendResult::kBusy) {
    web::SaveOutcome busy;
    busy.busy = true;
    return busy;
  }
  if (result != platform::EventLoop::SendResult::kRan) return std::nullopt;
  return outcome;
}

void OperatorRunOfDialog::end() {
  // ended_ is set before wakeSenders, so a request woken in sendWithin sees the flag and gives up.
  ended_ = true;
  dialog_.loop().wakeSenders();
}

// address_ is built from the token before handlers_ takes it by move, which works because members
// start in the order they are declared.
OperatorPage::OperatorPage(OperatorRunOfDialog& run, std::string token, int port)
    : run_(run),
      address_(web::pageAddress(port, token)),
      handlers_(std::move(token), port, run_),
      server_(handlers_) {}

OperatorPage::~OperatorPage() {
  // run_.end() comes before server_.stop(), so a request waiting for the loop gives up and stop
  // does not wait for it, even when this runs on the loop thread.
  run_.end();
  server_.stop();
}

std::unique_ptr<OperatorPage> OperatorPage::start(MainDialog& dialog, OperatorRunOfDialog& run,
                                                  std::FILE* out, std::FILE* messages) {
  const int port = dialog.configuration().OPERATOR_PAGE_PORT;
  platform::FileSystem& files = platform::realFileSystem();
  const std::string tokenFile =
      dialog.folders().appDataPath + "/" + std::string(web::kTokenFileName);
  // A token of an earlier run opens nothing; gone, it cannot mislead anyone either.
  if (files.fileExists(tokenFile)) files.deleteFile(tokenFile);
  // With the page off (port 0) the old token is still gone, and the answer is null without a word
  // on either stream.
  if (port == 0) return nullptr;
  log::ActivityLog& log = dialog.activityLog();
  auto refuse = [&](const std::string& why) {
    log.writeLine(why);
    std::fprintf(messages, "%s\n", why.c_str());
    std::fflush(messages);
    return nullptr;
  };
  // Ports outside 1 to 65535 are refused in the log and on messages; port 0 never reaches here.
  if (port < 0 || port > 65535) return refuse(platform::cformat("operator page port %d is not a port", port));
  const std::string token = web::randomToken();
  // An empty token keeps the page off.
  if (token.empty()) return refuse("operator page off: no random token");
  std::unique_ptr<OperatorPage> page(new OperatorPage(run, token, port));
  // The server is bound before the token file is written, so the file only ever names an address
  // that is being served.
  if (!page->server_.start(port)) {
    return refuse(platform::cformat("operator page off: 127.0.0.1:%d cannot be used", port));
  }
  // A failed write is only logged, with the file system's last error; the page still serves and
  // its address is still printed.
  if (!web::writeTokenFile(files, dialog.folders().appDataPath, page->address())) {
    log.writeLine("operator page token not written:" + std::to_string(files.lastError()));
  }
  // With a null `out` the page serves and prints nothing.
  if (out == nullptr) return page;
  if (platform::isJournalStream(out)) {
    // The journal is kept and readable by more people than the token file: name the file.
    std::fprintf(out, "operator page: 127.0.0.1:%d, its address (with the access token) in %s\n",
                 port, tokenFile.c_str());
  } else {
    // On any other stream the whole address, token included, is printed once.
    std::fprintf(out, "operator page: %s\n", page->address().c_str());
  }
  std::fflush(out);
  return page;
}

}  // namespace kestavo::shell
