// What a person watching the program would see change: the run state, the status text
// and the press connection text. The program prints them; an operator page may show them.
#ifndef KESTAVO_SHELL_STATE_OBSERVER_H_
#define KESTAVO_SHELL_STATE_OBSERVER_H_

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace kestavo::shell {

class StateObserver {
 public:
  virtual ~StateObserver() = default;
  // "Running" or "Stopped".
  virtual void statusText(std::string_view text) = 0;
  // "Connection OK", "Not connected", "Connection failed", "connected": told by the run's
  // links::LinkState when the link's state changes.
  virtual void connectionText(std::string_view text) = 0;
};

// Prints every change as one line on standard output.
class PrintingObserver : public StateObserver {
 public:
  explicit PrintingObserver(std::FILE* out = stdout) : out_(out) {}
  void statusText(std::string_view text) override { print("state", text); }
  void connectionText(std::string_view text) override { print("connection", text); }

 private:
  void print(const char* what, std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fprintf(out_, "%s: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::fflush(out_);
  }
  std::FILE* out_;
  std::mutex mutex_;
};

// Passes nothing on: for the icon program, which has no console and whose icon reads
// the remembered texts itself.
class QuietObserver : public StateObserver {
 public:
  void statusText(std::string_view) override {}
  void connectionText(std::string_view) override {}
};

// Remembers the last texts for whoever asks later (the operator page) and passes every
// change on to `next`.
class RememberingObserver : public StateObserver {
 public:
  explicit RememberingObserver(StateObserver& next) : next_(next) {}
  void statusText(std::string_view text) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      status_ = text;
    }
    next_.statusText(text);
  }
  void connectionText(std::string_view text) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connection_ = text;
    }
    next_.connectionText(text);
  }
  std::string status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
  }
  std::string connection() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connection_;
  }

 private:
  StateObserver& next_;
  mutable std::mutex mutex_;
  std::string status_;
  std::string connection_;
};

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_STATE_OBSERVER_H_
