// The state of the press link, the one every display is derived from: the status file's
// link entry that Solvane shows ("connected", "not connected"), and the connection text
// on standard output and the operator page ("Connection OK", "Not connected",
// "Connection failed", "connected").
//
// The links report what they learn; only a change is written and told, so a link that
// reports at every poll writes nothing, and the displays cannot drift apart because a
// link told one of them and not the other. The link's state has an entry of its own in
// the status file ("Connection"), and is also its "Transfer" entry as long as that does
// not tell a transfer's result Solvane must still see: a failure ("not transfered" with
// its Error) stays until a later job succeeds or the operator stops the link, and the
// switch box's routine changes leave a success too. Safe from any thread (the switch box
// reports from its own).
#ifndef KESTAVO_LINKS_LINK_STATE_H_
#define KESTAVO_LINKS_LINK_STATE_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "log/activity_log.h"

namespace kestavo::links {

enum class LinkCondition {
  kConnected,
  kNotConnected,
  // Lost and being opened again: not connected until the peer has answered.
  kConnecting,
};

// The status file's link entry of a condition: "connected" or "not connected".
std::string_view statusTextOf(LinkCondition condition);

class LinkState {
 public:
  // Told the connection text whenever it changes.
  using Show = std::function<void(std::string_view text)>;

  LinkState(log::ActivityLog& log, Show show);
  LinkState(const LinkState&) = delete;
  LinkState& operator=(const LinkState&) = delete;

  // A press link's news, with the connection text that goes with it. The status file's
  // entries are rewritten when the entry of the condition differs from the last one
  // written.
  void report(LinkCondition condition, std::string_view text);
  // The switch box's news: as report, but any transfer result in the status file stays.
  void reportRoutine(LinkCondition condition, std::string_view text);
  // Stop and Quit closed the link: "not connected" is written even when it was so
  // already, in place of any transfer result too, and the text is "Not connected".
  void closed();

  // None before the first report.
  std::optional<LinkCondition> condition() const;
  std::string text() const;

 private:
  void change(LinkCondition condition, std::string_view text, bool keepTransferResult,
              bool forceStatus);

  log::ActivityLog& log_;
  Show show_;
  std::optional<LinkCondition> condition_;  // under the log's lock
  std::string text_;
};

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_LINK_STATE_H_
