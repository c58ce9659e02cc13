/*
 * Connects to an FTP server with settings fetched at each open, uploads job files into a send
 * folder, and fetches the console's ink-keys file from a readback folder. open parses the address,
 * logs in through platform::FtpClient, and resets the per-session state: the password, the folder
 * paths, the readback back-off and the clear-text-password flag. Each later transfer goes through
 * session(), reports reachability to the link state, and calls tellIfPasswordWentInClear after
 * each server call. Problem texts pass through withoutPassword before the failure lines log them.
 */
#include "links/ftp_link.h"

#include <charconv>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/event_loop.h"
#include "platform/read_limits.h"
#include "platform/text.h"
#include "xml/xml_node.h"

namespace kestavo::links {

namespace {

// One element, closed, with nothing but blanks after it.
bool wholeXmlDocument(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  xml::XmlNode document("", "", xml::kDocument);
  xml::XmlParseOptions options;
  const std::optional<std::size_t> end = document.load(text, options);
  // load gives the point where parsing stopped. No value, a parse error, or a document node
  // without a child each rejects the text.
  if (!end || options.errorOccurred || document.childCount() == 0) return false;
  // Only spaces, tabs and line breaks may follow that point, so bytes left over from a broken
  // transfer reject the text.
  return text.find_first_not_of(" \t\r\n", *end) == std::string_view::npos;
}

constexpr std::string_view kInkKeysName = "inkkeys.xml";

std::optional<int> portNumber(std::string_view text) {
  int port = 0;
  // from_chars takes no blanks or plus sign and must consume the whole text. For example, "2121"
  // gives 2121, while "21x", "0" and "70000" give nothing.
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || problem != std::errc() || end != text.data() + text.size() || port < 1 ||
      port > 65535) {
    return std::nullopt;
  }
  return port;
}

}  // namespace

std::optional<FtpAddress> parseFtpAddress(std::string_view written) {
  // Examples: "[::1]:2121" gives host "[::1]" with port 2121. "::1" gives host "[::1]" with the
  // port left as FtpAddress starts it. "host:21" gives host "host" with 21. "host:" and "[::1]x"
  // give nothing.
  const std::string trimmed = platform::trim(written);
  const std::string_view address = trimmed;
  FtpAddress result;
  std::string_view portText;
  if (!address.empty() && address.front() == '[') {
    const std::size_t close = address.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    result.host = std::string(address.substr(0, close + 1));
    std::string_view rest = address.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      portText = rest.substr(1);
      if (portText.empty()) return std::nullopt;
    }
  } else {
    const std::size_t colon = address.find(':');
    if (colon != std::string_view::npos && address.find(':', colon + 1) != std::string_view::npos) {
      // An IPv6 address without brackets carries no port.
      result.host = "[" + std::string(address) + "]";
    } else if (colon != std::string_view::npos) {
      result.host = std::string(address.substr(0, colon));
      portText = address.substr(colon + 1);
      if (portText.empty()) return std::nullopt;
    } else {
      result.host = std::string(address);
    }
  }
  // An empty host, as from blank input or ":21", and bare brackets are both refused.
  if (result.host.empty() || result.host == "[]") return std::nullopt;
  // A host name ends at the first character that could start another part of a URL.
  if (result.host.find_first_of("/?#@ \t\\") != std::string::npos) return std::nullopt;
  if (!portText.empty()) {
    const std::optional<int> port = portNumber(portText);
    if (!port) return std::nullopt;
    result.port = *port;
  }
  return result;
}

std::vector<std::string> remoteFolderComponents(std::string_view folder) {
  std::vector<std::string> components;
  std::string current;
  // Both kinds of slash separate parts and empty parts are dropped, so "\in//jobs/" gives {"in",
  // "jobs"} and an empty folder gives no parts.
  for (const char c : folder) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) components.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(std::move(current));
  return components;
}

// Matches regardless of letter case and returns the server's own spelling, which the caller uses
// to build the remote path. The pointer is valid only while names exists.
const std::string* inkKeysEntry(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (platform::equalsIgnoreCase(name, kInkKeysName)) return &name;
  }
  return nullptr;
}

FtpLink::FtpLink(FtpLinkContext context) : context_(std::move(context)) {}

FtpLink::~FtpLink() = default;

std::string FtpLink::withoutPassword(std::string text) const {
  // Each occurrence becomes "***", and the next search starts three characters on, just past the
  // replacement. An empty password leaves the text alone, since an empty search would match
  // everywhere.
  if (sessionPassword_.empty()) return text;
  for (std::size_t at = text.find(sessionPassword_); at != std::string::npos;
       at = text.find(sessionPassword_, at + 3)) {
    text.replace(at, sessionPassword_.size(), "***");
  }
  return text;
}

bool FtpLink::open() {
  const platform::LoopWork work("logging in to the FTP server");
  // open_ is set even when the open fails. This lets session() tell a link that is not open
  // (nothing logged) from one whose address was unusable (logged).
  close();
  open_ = true;
  // Settings are read again at each open, so an edited address, user or folder takes effect on the
  // next open.
  const FtpSettings settings = context_.settings();
  sessionPassword_ = settings.password;
  sendFolder_ = remoteFolderComponents(settings.sendFolder);
  readbackFolder_ = remoteFolderComponents(settings.readbackFolder);
  readbackFailing_ = false;
  readbackRetryAt_ = {};
  tls_ = settings.tls;
  passwordWentInClear_ = false;

  std::string problem;
  if (const std::optional<FtpAddress> address = parseFtpAddress(settings.address)) {
    platform::FtpServer server;
    server.host = address->host;
    server.port = address->port;
    server.user = settings.user;
    server.password = settings.password;
    server.tls = settings.tls;
    server.connectTimeout = context_.connectTimeout;
    server.stallTimeout = context_.stallTimeout;
    session_ = std::make_unique<platform::FtpClient>(std::move(server));
    const bool loggedIn = session_->login(&problem);
    // Checked whether or not the login succeeded, since the password may have been sent before a
    // failure.
    tellIfPasswordWentInClear();
    if (loggedIn) {
      context_.log.writeLine("ftp connected:" + address->host + ":" +
                             std::to_string(address->port));
      reportServer(true);
      return true;
    }
  } else {
    problem = "unusable FTP server address \"" + settings.address + "\"";
  }
  // The password is masked before the problem reaches the console and the log.
  problem = withoutPassword(problem);
  if (context_.consoleOutput) context_.consoleOutput("ERROR!  " + problem + "\n");
  context_.log.writeLine("ftp not connected:" + problem);
  reportServer(false);
  return false;
}

void FtpLink::close() {
  if (session_) session_->disconnect();
  session_.reset();
  open_ = false;
}

std::string FtpLink::warning() const {
  return passwordWentInClear_ ? kFtpPasswordInClear : "";
}

void FtpLink::tellIfPasswordWentInClear() {
  // Warns once per open, and only in the kTry TLS mode, when the client reports that the password
  // was sent unencrypted.
  if (passwordWentInClear_ || tls_ != platform::FtpTls::kTry || !session_ ||
      !session_->passwordSentInClear()) {
    return;
  }
  passwordWentInClear_ = true;
  context_.log.writeLine(std::string("ftp: ") + kFtpPasswordInClear);
}

void FtpLink::reportServer(bool answers) {
  if (context_.linkState == nullptr) return;
  if (answers) {
    context_.linkState->report(LinkCondition::kConnected, "connected");
  } else {
    context_.linkState->report(LinkCondition::kNotConnected, "Not connected");
  }
}

platform::FtpClient* FtpLink::session() {
  // Gives nullptr before an open, after close, and when the last open found no usable address;
  // only the last case is logged.
  if (!open_) return nullptr;
  if (!session_) context_.log.writeLine("ftp: no usable server address");
  return session_.get();
}

bool FtpLink::upload(const std::string& localPath, const std::string& remoteName) {
  const platform::LoopWork work("sending " + remoteName + " to the FTP server");
  platform::FtpClient* client = session();
  if (client == nullptr) return false;
  const std::optional<std::string> bytes = context_.files.readWholeFile(localPath, platform::kJobDocumentLimit);
  if (!bytes) {
    context_.log.writeLine(platform::cformat("ftp upload failed:%s not read (error %d)",
                                             localPath.c_str(), context_.files.lastError()));
    return false;
  }
  // The remote path is the send folder's parts followed by the file name, for example {"in",
  // "job.xml"}.
  std::vector<std::string> remotePath = sendFolder_;
  remotePath.push_back(remoteName);
  std::string problem;
  const bool put = client->put(remotePath, *bytes, &problem);
  tellIfPasswordWentInClear();
  if (!put) {
    // Only an unreachable server sets the link state to not connected; a refused file leaves it as
    // it is.
    if (client->lastCallUnreachable()) reportServer(false);
    if (client->lastCallStalled()) {
      context_.log.writeLine("ftp upload stalled: " + problem + " (" + remoteName + ")");
    } else {
      context_.log.writeLine("ftp upload failed:" + remoteName + ": " + withoutPassword(problem));
    }
    return false;
  }
  reportServer(true);
  context_.log.writeLine("ftp uploaded:" + remoteName);
  return true;
}

bool FtpLink::putFolder(const std::string& localFolder) {
  if (session() == nullptr) return false;
  bool all = true;
  for (const platform::FileInfo& entry : context_.files.findFiles(localFolder + "/*")) {
    // Subfolders and links are skipped, and an empty folder gives true.
    if (entry.isDirectory || entry.isLink) continue;
    if (upload(entry.path, entry.name)) continue;
    all = false;
    // A server that hangs would hang as long for each of the other files; the job's
    // next attempt sends them all again.
    if (session_->lastCallStalled()) break;
  }
  return all;
}

bool FtpLink::putFile(const std::string& localPath, const std::string& remoteName) {
  return upload(localPath, remoteName);
}

FtpLink::Fetch FtpLink::fetchInkKeys(const std::string& localPath) {
  const platform::LoopWork work("looking for the console's ink keys on the FTP server");
  platform::FtpClient* client = session();
  if (client == nullptr) return Fetch::kFailed;
  // During a readback outage, no request is made until kReadbackRetryPause has passed, and the
  // call reports kFailed meanwhile.
  if (readbackFailing_ && context_.clock.monotonic() < readbackRetryAt_) return Fetch::kFailed;

  // Logged once per outage: the readback is tried on every tick.
  auto failed = [this, client](const std::string& what) {
    if (client->lastCallUnreachable()) reportServer(false);
    if (!readbackFailing_) context_.log.writeLine("ftp readback failed:" + withoutPassword(what));
    readbackFailing_ = true;
    readbackRetryAt_ = context_.clock.monotonic() + kReadbackRetryPause;
    return Fetch::kFailed;
  };
  std::vector<std::string> names;
  std::string problem;
  const bool listed = client->listNames(readbackFolder_, &names, &problem);
  tellIfPasswordWentInClear();
  // Only a failed listing starts the back-off; a failed download or store further on is tried
  // again on the next call.
  if (!listed) return failed(problem);
  reportServer(true);
  if (readbackFailing_) context_.log.writeLine("ftp readback works again");
  readbackFailing_ = false;

  const std::string* found = inkKeysEntry(names);
  if (found == nullptr) return Fetch::kNone;

  std::vector<std::string> remotePath = readbackFolder_;
  remotePath.push_back(*found);
  std::string bytes;
  const bool got = client->get(remotePath, &bytes, &problem);
  tellIfPasswordWentInClear();
  if (!got) {
    if (client->lastCallStalled()) {
      context_.log.writeLine("ftp download stalled: " + problem + " (" + *found + ")");
    } else {
      context_.log.writeLine("ftp download failed:" + *found + ": " + withoutPassword(problem));
    }
    return Fetch::kFailed;
  }
  // A file the console is still writing, or one that a broken transfer cut short, is no
  // readback: Solvane would take the units it lacks for closed ones. It stays on the
  // server for the next look.
  if (!wholeXmlDocument(bytes)) {
    const std::string incomplete = platform::cformat(
        "ftp readback incomplete: %s is not a whole document (%zu bytes), left on the server",
        found->c_str(), bytes.size());
    // The message includes the byte count, so the same cut-off file is logged once. A file that is
    // still growing, for example from 300 to 900 bytes, is logged again at each new size.
    if (incomplete != toldIncomplete_) {
      // Held across the log line and the status, so both are written together.
      std::lock_guard lock(context_.log.logLock());
      context_.log.writeLine(incomplete);
      context_.log.setStatus("not transfered", incomplete);
      toldIncomplete_ = incomplete;
    }
    return Fetch::kFailed;
  }
  toldIncomplete_.clear();
  // The server's copy is the only one until ours is complete on the disk.
  if (!context_.files.writeFile(localPath, bytes)) {
    context_.log.writeLine(platform::cformat("ftp download not stored:%s (error %d)",
                                             localPath.c_str(), context_.files.lastError()));
    return Fetch::kFailed;
  }
  // The server copy is removed only after the local write has succeeded. If the removal fails, the
  // file stays on the server and the result is still kFetched, so a later call may fetch it again.
  const bool removed = client->remove(remotePath, &problem);
  tellIfPasswordWentInClear();
  if (!removed) {
    context_.log.writeLine("ftp delete failed:" + *found + ": " + withoutPassword(problem));
  }
  context_.log.writeLine("ftp fetched:" + *found);
  return Fetch::kFetched;
}

}  // namespace kestavo::links
