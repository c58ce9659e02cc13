// How a send hands the job to each press format, and whether the answer of that hand-over
// decides the "successful transfered" status. One row per display name, found ignoring
// ASCII case.
#ifndef KESTAVO_CYCLE_SEND_ROUTES_H_
#define KESTAVO_CYCLE_SEND_ROUTES_H_

#include <span>
#include <string_view>

namespace kestavo::cycle {

enum class SendAction {
  kConsoleWriter,        // the format's writer, into the press transfer folder
  kMullerMartiniWriter,  // the writer, into the transfer folder's "PRESS" folder
  kCardLink,             // the console cards
  kSerialBoard,          // the serial board
  kNothing,              // delivered elsewhere (the Diskora cycle, the FTP mirror)
};

struct SendRoute {
  std::string_view format;
  SendAction action = SendAction::kNothing;
  // The writer's true answer sets the status and logs the send; otherwise nothing is
  // reported here, whatever the answer.
  bool resultCounts = false;
};

std::span<const SendRoute> sendRoutes();

// The row of `format`, or nullptr for a format a send does not serve.
const SendRoute* findSendRoute(std::string_view format);

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_SEND_ROUTES_H_
