// The relay switch box that routes a console's data line to Kestavo around each
// transfer. The box is driven through an outside library ("swbox_lib") that the program
// loads at run time and calls with short text commands:
//   "setrelaymode,<r>,e" / "setrelaymode,<r>,s"   put relay r into mode e or s
//   "setrelaypos,<r>,1" / "setrelaypos,<r>,0"     switch relay r on (line to Kestavo) or off
//   "status?"                                     answered "status," and three fields per
//                                                 relay: number, mode, position
// where r = 4 - SWITCHBOX_PORT.
//
// An initialisation thread retries the box once a second until it answers; meanwhile the
// link state is "not connected" and every relay operation gives 1 (not ready), so a
// transfer goes ahead without switching. The thread and the main loop's thread may call
// the library at the same time, which the library contract allows.
//
// The configuration belongs to the main loop's thread, where a settings save replaces it
// whole. The thread never reads it: it works from its own copy of the address and the
// relay, taken when it starts and renewed by the main loop after a save.
#ifndef KESTAVO_LINKS_SWITCH_BOX_H_
#define KESTAVO_LINKS_SWITCH_BOX_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "config/configuration.h"
#include "links/link_state.h"
#include "log/activity_log.h"

namespace kestavo::links {

// The library's two entry points. Either may be missing from a library that loaded.
class SwitchBoxLibrary {
 public:
  // What the reply buffer handed to the library holds, terminating zero included.
  static constexpr std::size_t kReplyCapacity = 256;

  virtual ~SwitchBoxLibrary() = default;
  virtual bool hasInit() const = 0;
  virtual bool hasSend() const = 0;
  // switchBox_init: 0 when the box at `address` is reachable and initialised.
  virtual int init(const std::string& address) = 0;
  // sendToSwBox: 0 when the command was carried out; `reply` receives the box's answer.
  virtual int send(const std::string& command, std::string* reply) = 0;
};

// Loads "swbox_lib" from `folder` (as "swbox_lib.so", "libswbox_lib.so" or
// "swbox_lib.dll"); null, with the loader's reason in `error`, when none loads.
std::unique_ptr<SwitchBoxLibrary> loadSwitchBoxLibrary(const std::string& folder,
                                                       std::string* error = nullptr);

struct SwitchBoxContext {
  log::ActivityLog& log;
  // SWITCHBOX_IP, SWITCHBOX_PORT and SWITCHBOX_CONTROL, read at each use.
  const config::Configuration& configuration;
  std::chrono::milliseconds initRetryPause{1000};
  // Where the box reports whether it answers (from the initialisation thread); none in
  // tests that do not look. A transfer result in the status file stays.
  LinkState* linkState = nullptr;
};

class SwitchBoxLink {
 public:
  // Results of the relay operations.
  static constexpr int kDone = 0;
  static constexpr int kNotReady = 1;
  static constexpr int kFunctionMissing = 2;
  static constexpr int kCommandFailed = 3;
  // Results of queryRelayStatus.
  static constexpr int kStatusEmpty = 1;
  static constexpr int kStatusMalformed = 2;
  static constexpr int kRelayNotListed = 3;

  struct RelayState {
    bool modeE = false;        // the relay is in mode "e"
    bool positionOff = false;  // the relay is at position "0"
  };

  // `library` may be null: the library could not be loaded.
  SwitchBoxLink(SwitchBoxContext context, std::unique_ptr<SwitchBoxLibrary> library);
  // Stops the initialisation thread.
  ~SwitchBoxLink();
  SwitchBoxLink(const SwitchBoxLink&) = delete;
  SwitchBoxLink& operator=(const SwitchBoxLink&) = delete;

  bool libraryLoaded() const { return library_ != nullptr; }
  bool ready() const { return ready_; }
  // The initialisation thread is still at work.
  bool initialising() const { return initRunning_; }
  // The relay the commands name: 4 - SWITCHBOX_PORT.
  int relay() const;

  // Starts the initialisation thread when the box was ready before or `force` is given,
  // unless one is running. The thread works with SWITCHBOX_IP and the relay as they are
  // now.
  void startInit(bool force);
  // The settings were saved: a thread still retrying uses SWITCHBOX_IP and the relay as
  // they are now from its next attempt on. Main loop's thread only.
  void settingsChanged();
  // Puts the relay into mode "e" (on) or "s".
  int setRelayMode(bool on, bool force);
  // Switches the relay off ("0") or on ("1").
  int setRelayPos(bool off, bool force);
  int queryRelayStatus(RelayState* state);
  // The step around transfers, only where SWITCHBOX_CONTROL is on: switches relay f on
  // or off and logs the result.
  void switchRelayF(bool on);

 private:
  // What the initialisation thread works with.
  struct InitSettings {
    std::string address;
    int relay = 0;
  };

  InitSettings currentInitSettings() const;
  void initialise();
  void stopInit();
  int queryRelayStatusOf(int relay, RelayState* state);
  int setRelayModeOf(int relay, bool on);

  SwitchBoxContext context_;
  std::unique_ptr<SwitchBoxLibrary> library_;
  std::atomic<bool> ready_{false};

  std::mutex initMutex_;
  std::condition_variable initWake_;
  bool stopping_ = false;
  InitSettings initSettings_;  // guarded by initMutex_
  std::atomic<bool> initRunning_{false};
  std::thread initThread_;
};

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_SWITCH_BOX_H_
