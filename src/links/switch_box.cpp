/*
 * Drives the relay switch box through a library loaded at run time, while a background thread
 * retries the box's initialisation. loadSwitchBoxLibrary wraps the opened library in
 * LoadedSwitchBoxLibrary, which looks up both entry points once. SwitchBoxLink owns that wrapper
 * and reads the address and port from the shared configuration. startInit copies the address and
 * relay into initSettings_ under initMutex_ and runs initialise on initThread_. That thread waits,
 * calls init, publishes ready_ and the link condition, and on success puts the relay into mode e.
 * Every relay operation first checks ready_, asks the box for its status, and sends a command only
 * when the relay is not already in the requested state.
 */
#include "links/switch_box.h"

#include <utility>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/text.h"

namespace kestavo::links {

namespace {

using InitFunction = int (*)(const char* address);
using SendFunction = int (*)(const char* command, char* reply);

// Binds the two exported functions by name. hasInit and hasSend report whether each lookup gave a
// non-null pointer.
class LoadedSwitchBoxLibrary : public SwitchBoxLibrary {
 public:
  // library_ is declared before init_ and send_, so it is moved in before the symbol lookups run
  // on it.
  explicit LoadedSwitchBoxLibrary(platform::DynamicLibrary library)
      : library_(std::move(library)),
        init_(reinterpret_cast<InitFunction>(library_.symbol("switchBox_init"))),
        send_(reinterpret_cast<SendFunction>(library_.symbol("sendToSwBox"))) {}

  bool hasInit() const override { return init_ != nullptr; }
  bool hasSend() const override { return send_ != nullptr; }
  // Calls through without a null check, so callers must test hasInit first (initialise does).
  int init(const std::string& address) override { return init_(address.c_str()); }
  int send(const std::string& command, std::string* reply) override {
    // Zero-filled so a library that writes nothing yields an empty reply. The library may fill at
    // most kReplyCapacity bytes.
    char buffer[kReplyCapacity] = {};
    const int result = send_(command.c_str(), buffer);
    buffer[kReplyCapacity - 1] = '\0';  // a library that overran still gives us a text
    *reply = buffer;
    return result;
  }

 private:
  platform::DynamicLibrary library_;
  InitFunction init_;
  SendFunction send_;
};

// Gives one field per comma plus one, each trimmed: "a, b," gives {"a", "b", ""}, and an empty
// text gives one empty field.
std::vector<std::string> splitAtCommas(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // On the last field comma is npos, and substr clamps the oversized length to the rest of the
    // text.
    fields.push_back(platform::trim(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

}  // namespace

// Opens the library at folder followed by "\swbox_lib.dll". When open gives no library, the result
// is null and the link later reports every operation as not ready.
std::unique_ptr<SwitchBoxLibrary> loadSwitchBoxLibrary(const std::string& folder,
                                                       std::string* error) {
  std::optional<platform::DynamicLibrary> library =
      platform::DynamicLibrary::open(folder + "\\swbox_lib.dll", error);
  if (!library) return nullptr;
  return std::make_unique<LoadedSwitchBoxLibrary>(std::move(*library));
}

SwitchBoxLink::SwitchBoxLink(SwitchBoxContext context, std::unique_ptr<SwitchBoxLibrary> library)
    : context_(std::move(context)), library_(std::move(library)) {}

// Joins the initialisation thread before library_ and the context are destroyed, since the thread
// uses both.
SwitchBoxLink::~SwitchBoxLink() { stopInit(); }

// Port 1 gives relay 3 and port 2 gives relay 2. It is read from the configuration at each call,
// so only the main loop's thread may use it.
int SwitchBoxLink::relay() const { return 4 - context_.configuration.SWITCHBOX_PORT; }

SwitchBoxLink::InitSettings SwitchBoxLink::currentInitSettings() const {
  return {context_.configuration.SWITCHBOX_IP, relay()};
}

// Without force, a restart happens only when the box was ready before. A thread that is still
// running is left alone.
void SwitchBoxLink::startInit(bool force) {
  if (!ready_ && !force) return;
  if (initRunning_) return;
  stopInit();  // collects a thread that has ended
  {
    std::lock_guard<std::mutex> lock(initMutex_);
    stopping_ = false;
    initSettings_ = currentInitSettings();
  }
  // Set before the thread exists, so initialising() is already true when startInit returns.
  initRunning_ = true;
  initThread_ = std::thread([this] {
    initialise();
    // Cleared when the work ends but before the thread is joined; the next startInit or the
    // destructor joins it through stopInit.
    initRunning_ = false;
  });
}

// Takes effect only at the thread's next attempt, because each attempt copies initSettings_ under
// the same lock.
void SwitchBoxLink::settingsChanged() {
  std::lock_guard<std::mutex> lock(initMutex_);
  initSettings_ = currentInitSettings();
}

// Sets stopping_ under the lock before notifying, so a waiting thread cannot miss the wake-up. It
// is also used to join a thread that has already finished.
void SwitchBoxLink::stopInit() {
  {
    std::lock_guard<std::mutex> lock(initMutex_);
    stopping_ = true;
  }
  initWake_.notify_all();
  if (initThread_.joinable()) initThread_.join();
}

void SwitchBoxLink::initialise() {
  if (library_ == nullptr || !library_->hasInit()) return;
  for (;;) {
    InitSettings settings;
    {
      std::unique_lock<std::mutex> lock(initMutex_);
      // Each attempt, the first included, is preceded by initRetryPause. The predicate returns
      // true only when stopping_ is set, which ends the thread.
      if (initWake_.wait_for(lock, context_.initRetryPause, [this] { return stopping_; })) return;
      settings = initSettings_;
    }
    // init runs outside the lock so that settingsChanged and stopInit are not held up by a slow
    // box.
    const bool answered = library_->init(settings.address) == 0;
    // A failed attempt after a success clears ready_ again, so relay operations return kNotReady
    // until the box answers.
    ready_ = answered;
    if (context_.linkState != nullptr) {
      context_.linkState->reportRoutine(
          answered ? LinkCondition::kConnected : LinkCondition::kNotConnected,
          answered ? "Connection OK" : "Not connected");
    }
    if (!answered) continue;
    // Uses the thread's copy of the relay, not relay(), because the thread must not read the
    // configuration.
    setRelayModeOf(settings.relay, true);
    return;
  }
}

int SwitchBoxLink::queryRelayStatus(RelayState* state) {
  return queryRelayStatusOf(relay(), state);
}

int SwitchBoxLink::queryRelayStatusOf(int relay, RelayState* state) {
  std::string answer;
  if (library_ != nullptr && library_->hasSend()) {
    std::string reply;
    // A reply counts only when send returns 0 and it contains "status,". A missing library or send
    // function also ends in kStatusEmpty.
    if (library_->send("status?", &reply) == 0 && reply.find("status,") != std::string::npos) {
      answer = reply;
    }
  }
  if (answer.empty()) return kStatusEmpty;
  // The part after the leading "status,".
  const std::string fieldsText = answer.size() > 7 ? answer.substr(7) : std::string();
  // A reply that is exactly "status," leaves no fields.
  if (fieldsText.empty()) return kStatusEmpty;
  const std::vector<std::string> fields = splitAtCommas(fieldsText);
  // Four relays at three fields each. For example, 11 or 13 fields both give kStatusMalformed.
  if (fields.size() != 12) return kStatusMalformed;
  for (std::size_t i = 0; i < fields.size(); i += 3) {
    // Fields come in number, mode, position triples. "3" in fields[6] of
    // "status,1,s,0,2,s,0,3,e,1,4,s,0" matches relay 3, giving modeE true and positionOff false.
    if (platform::atoiC(fields[i]) != relay) continue;
    state->modeE = platform::equalsIgnoreCase(fields[i + 1], "e");
    // Any position other than exactly "0" counts as on.
    state->positionOff = fields[i + 2] == "0";
    return 0;
  }
  return kRelayNotListed;
}

// force has no effect on the result.
int SwitchBoxLink::setRelayMode(bool on, bool /*force*/) { return setRelayModeOf(relay(), on); }

int SwitchBoxLink::setRelayModeOf(int relay, bool on) {
  if (!ready_) return kNotReady;
  RelayState state;
  // A failed or malformed status query does not block the command; only a confirmed matching mode
  // skips it.
  if (queryRelayStatusOf(relay, &state) == 0 && state.modeE == on) return kDone;
  const std::string command = platform::cformat("setrelaymode,%d,%s", relay, on ? "e" : "s");
  // Checked after the query, which already handles a missing send by returning kStatusEmpty.
  if (!library_->hasSend()) return kFunctionMissing;
  std::string reply;
  return library_->send(command, &reply) == 0 ? kDone : kCommandFailed;
}

int SwitchBoxLink::setRelayPos(bool off, bool force) {
  if (!ready_) return kNotReady;
  RelayState state;
  // Skips only when the relay is in mode s and already at the requested position. In mode e the
  // position command is always sent.
  if (queryRelayStatus(&state) == 0 && !state.modeE && state.positionOff == off) return kDone;
  // The mode result is ignored, so a failed mode change still lets the position command go.
  setRelayMode(true, force);
  const std::string command = platform::cformat("setrelaypos,%d,%s", relay(), off ? "0" : "1");
  if (!library_->hasSend()) return kFunctionMissing;
  std::string reply;
  return library_->send(command, &reply) == 0 ? kDone : kCommandFailed;
}

void SwitchBoxLink::switchRelayF(bool on) {
  // With control off, nothing is sent and nothing is logged.
  if (!context_.configuration.SWITCHBOX_CONTROL) return;
  int result = 0;
  if (on) {
    context_.log.writeLine("pos f on 1");
    result = setRelayPos(false, true);
  } else {
    context_.log.writeLine("pos f off");
    result = setRelayPos(true, true);
  }
  context_.log.writeLine(platform::cformat("pos f res %d", result));
}

}  // namespace kestavo::links
