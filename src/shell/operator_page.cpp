#include "shell/operator_page.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "formats/format_registry.h"
#include "platform/files.h"
#include "platform/text.h"
#include "web/access.h"
#include "web/link_lines.h"

namespace kestavo::shell {
namespace {

std::string openState(const links::PressLink* link) {
  return link != nullptr && link->isOpen() ? "connected" : "not connected";
}

constexpr char kNotUsed[] = "not used by the press format";

std::string fileNameOf(const std::string& path) {
  const std::string normal = platform::normalizePath(path);
  const std::size_t slash = normal.find_last_of('/');
  return slash == std::string::npos ? normal : normal.substr(slash + 1);
}

// systemd names the journal stream it gave a service in JOURNAL_STREAM ("device:inode").
bool isJournal(std::FILE* out) {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
  struct stat info {};
  if (::fstat(::fileno(out), &info) != 0) return false;
  return static_cast<unsigned long long>(info.st_dev) == device &&
         static_cast<unsigned long long>(info.st_ino) == inode;
}

}  // namespace

web::RunView OperatorRunOfDialog::viewOnLoop() const {
  MainDialog& dialog = dialog_;
  const config::Configuration& settings = dialog.configuration();
  web::RunView view;
  view.running = dialog.running();
  view.timerOn = dialog.loop().hasTimer(MainDialog::kCycleTimer);
  view.format = settings.PRESS_FORMAT;
  view.connection = shown_.connection();
  view.statusEntries = dialog.activityLog().statusEntries();
  view.statusFile = platform::resolvePath(settings.PATH_COMMANDSDIR + "\\statusKestavo.xml");
  view.lastJob = dialog.cycleState.lastJobSent;
  view.lastJobAt = dialog.cycleState.lastJobSentAt;
  view.lastJobRefusal = dialog.cycleState.lastJobRefusal;
  const RunComponents* parts = dialog.components();
  if (parts != nullptr && parts->inkKeyWriter().lastSaved()) {
    const jobs::InkKeyWriter::Saved& saved = *parts->inkKeyWriter().lastSaved();
    view.lastReadback = fileNameOf(saved.path) + (saved.jobName.empty() ? "" : " of " + saved.jobName);
    view.lastReadbackAt = saved.savedAt;
  }
  view.logFile = platform::resolvePath(dialog.activityLog().logFile());
  view.logTail = dialog.activityLog().recentLines();
  view.settings = settings;

  const formats::StartLink startLink = formats::formatOrNone(settings.PRESS_FORMAT).startLink;
  const web::PageLink trafficLink = startLink == formats::StartLink::kSerialBoard
                                        ? web::PageLink::kSerialBoard
                                        : web::PageLink::kCard;
  const PressLinks& links = dialog.pressLinks();
  auto linkView = [&](const char* id, const char* name, web::PageLink link, std::string state) {
    return web::LinkView{id, name, std::move(state),
                         web::lastLinesOf(link, view.logTail, trafficLink, kLinkLinesShown)};
  };
  std::string cardState = kNotUsed;
  if (startLink == formats::StartLink::kCardLink) {
    cardState = "front card " + openState(links.frontCard);
    if (settings.twoCards()) cardState += ", back card " + openState(links.backCard);
  }
  view.links.push_back(linkView("card", "Console card", web::PageLink::kCard, cardState));
  view.links.push_back(linkView(
      "serial", "Serial board", web::PageLink::kSerialBoard,
      startLink == formats::StartLink::kSerialBoard
          ? openState(links.serialBoard) + " (" + settings.SERIAL_PORT + ")"
          : std::string(kNotUsed)));
  view.links.push_back(linkView("ftp", "FTP server", web::PageLink::kFtp,
                                startLink == formats::StartLink::kFtp ? openState(links.ftp)
                                                                      : std::string(kNotUsed)));
  std::string boxState = "off (SWITCHBOX_CONTROL)";
  if (settings.SWITCHBOX_CONTROL) {
    const links::SwitchBoxLink* box = parts != nullptr ? parts->switchBox() : nullptr;
    if (box == nullptr || !box->libraryLoaded()) {
      boxState = "library not loaded: transfers go unswitched";
    } else if (box->ready()) {
      boxState = "ready (" + settings.SWITCHBOX_IP + ")";
    } else {
      boxState = std::string(box->initialising() ? "connecting" : "not connected") + " (" +
                 settings.SWITCHBOX_IP + ")";
    }
  }
  view.links.push_back(linkView("switchbox", "Switch box", web::PageLink::kSwitchBox, boxState));
  return view;
}

std::optional<web::RunView> OperatorRunOfDialog::view() {
  std::optional<web::RunView> view;
  if (!dialog_.loop().send([&] { view = viewOnLoop(); }, &ended_, "operator page view")) {
    return std::nullopt;
  }
  return view;
}

bool OperatorRunOfDialog::act(web::Action action) {
  return dialog_.loop().send([&] {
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
  }, &ended_, "operator page action");
}

std::optional<web::SaveOutcome> OperatorRunOfDialog::saveSettings(
    const web::SettingsChange& change) {
  std::optional<web::SaveOutcome> outcome;
  const bool ran = dialog_.loop().send([&] {
    web::SaveOutcome result;
    config::Configuration values = dialog_.configuration();
    result.refused = change(values, dialog_.clearingRoots());
    if (result.refused.empty()) result.message = dialog_.saveSettings(values);
    result.settings = result.refused.empty() ? dialog_.configuration() : values;
    outcome = std::move(result);
  }, &ended_, "operator page settings");
  if (!ran) return std::nullopt;
  return outcome;
}

void OperatorRunOfDialog::end() {
  ended_ = true;
  dialog_.loop().wakeSenders();
}

OperatorPage::OperatorPage(MainDialog& dialog, const RememberingObserver& shown, std::string token,
                           int port)
    : run_(dialog, shown), handlers_(std::move(token), port, run_), server_(handlers_) {}

OperatorPage::~OperatorPage() {
  run_.end();
  server_.stop();
}

std::unique_ptr<OperatorPage> OperatorPage::start(MainDialog& dialog,
                                                  const RememberingObserver& shown,
                                                  std::FILE* out, std::FILE* messages) {
  const int port = dialog.configuration().OPERATOR_PAGE_PORT;
  platform::FileSystem& files = platform::realFileSystem();
  const std::string tokenFile =
      dialog.folders().appDataPath + "/" + std::string(web::kTokenFileName);
  // A token of an earlier run opens nothing; gone, it cannot mislead anyone either.
  if (files.fileExists(tokenFile)) files.deleteFile(tokenFile);
  if (port == 0) return nullptr;
  log::ActivityLog& log = dialog.activityLog();
  auto refuse = [&](const std::string& why) {
    log.writeLine(why);
    std::fprintf(messages, "%s\n", why.c_str());
    std::fflush(messages);
    return nullptr;
  };
  if (port < 0 || port > 65535) return refuse(platform::cformat("operator page port %d is not a port", port));
  const std::string token = web::randomToken();
  if (token.empty()) return refuse("operator page off: no random token");
  std::unique_ptr<OperatorPage> page(new OperatorPage(dialog, shown, token, port));
  if (!page->server_.start(port)) {
    return refuse(platform::cformat("operator page off: 127.0.0.1:%d cannot be used", port));
  }
  if (!web::writeTokenFile(files, dialog.folders().appDataPath, token)) {
    log.writeLine("operator page token not written:" + std::to_string(files.lastError()));
  }
  if (isJournal(out)) {
    // The journal is kept and readable by more people than the token file: name the file.
    std::fprintf(out, "operator page: http://127.0.0.1:%d/ (access token in %s)\n", port,
                 tokenFile.c_str());
  } else {
    std::fprintf(out, "operator page: http://127.0.0.1:%d/?token=%s\n", port, token.c_str());
  }
  std::fflush(out);
  return page;
}

}  // namespace kestavo::shell
