// The TCP connections to the console card(s) and every frame exchanged with them.
//
// Kestavo is the client; the front card is connection 1, the back card (USE_2_CARDS
// "ON") connection 2. Everything runs on the main loop's thread: the poll pump (every
// 4 s: keep-alive, or the readback the card announced) and the receive pump (every
// 100 ms: frames the card sends by itself) only pace the work through the loop.
//
// Waits are bounded: a connect gives up after connectTimeout, a send of bytes after a few
// seconds, a send waits at most 5 x (50 + 100) ms per attempt for the acknowledge, a
// readback ends at STOP, after 5 s without a package (silence, messages, or blocks with
// wrong sums beyond the two repeats and the acknowledge), and at the latest after
// readbackLimit or more packages than a readback holds, however long the card goes on
// talking.
//
// A link that fails is closed and opened again at once, at most three times in a row; a
// reopening that fails is tried again from the loop's timer. The fourth failure without
// a good answer in between gives the link up for lost, once in the log and the status
// file, and it goes on being tried from the timer with growing pauses (5 s, 30 s, then
// every 60 s) until the card answers: an unattended connector does not stop for a card
// that was switched off. When it answers again, that is said once too, and linkBack
// lets the jobs that waited for it go out.
//
// A readback the card begins by itself and that comes incomplete is asked for once more
// with a readback request of our own, at the next poll that finds the card answering,
// as a synchronize command is kept for one more readback; both are said in the log.
//
// With TARNCONTROL_CP2K the card's messages are read: "CPC send ok" and "last send error"
// tell of the job last sent, once, and are not taken for news when no job waits for them.
//
// Traffic lines (every frame sent and every block received, "2" marking the back card)
// and the link's text lines go to the run's log.
#ifndef KESTAVO_LINKS_CARD_LINK_H_
#define KESTAVO_LINKS_CARD_LINK_H_

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "links/card_frame_scanner.h"
#include "links/card_job_frames.h"
#include "links/card_readback.h"
#include "links/card_settings.h"
#include "links/link_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/tcp_socket.h"

namespace kestavo::links {

enum class Card { kFront = 0, kBack = 1 };

// What the last readback of a card brought.
enum class ReadbackOutcome {
  kNone,        // no readback ran since the request, or it held nothing to publish
  kComplete,    // every unit it must hold came; the ink-key file was written
  kIncomplete,  // units are missing (said in the log and the status file); nothing written
};

// A full readback of the largest console (20 units, each package acknowledged before the
// next) takes a few seconds; a card still sending after 30 s is not ending its readback,
// and Stop and Quit (and the operator page's buttons, for 2 s) wait while a readback runs.
inline constexpr std::chrono::seconds kReadbackLimit{30};
// A card that goes on sending without bringing a package (messages, or blocks with wrong
// sums after its repeats were asked for) is not making progress: the readback ends after
// this long without one, so such a card holds the main loop seconds, not the whole limit.
inline constexpr std::chrono::seconds kReadbackStall{5};

// What the traffic lines of all exchanges together may add to the log in one window of
// time. Exchanges end and begin again with every quiet tick, every reconnect and every
// readback, so a card that floods between reconnects (or pauses for a tick now and then)
// would be given a fresh exchange budget each time; this one nothing but time renews.
// A busy press logs far less: the keep-alives about 25 kB in ten minutes, a job or a
// readback of 20 units and 200 keys about 35 kB. A flooding card costs at most this much
// every ten minutes, under 40 MB a day, where it wrote some MB in seconds.
inline constexpr std::chrono::minutes kTrafficLogWindow{10};
inline constexpr std::size_t kTrafficLogBytesPerWindow = 256 * 1024;

struct CardLinkContext {
  log::ActivityLog& log;
  platform::Clock& clock;
  const config::Configuration& configuration;
  jobs::JobState& jobState;
  jobs::InkKeyJob& readbackJob;
  const jobs::InkKeyJob& previewJob;
  const jobs::InkKeyJob& currentKeysJob;
  platform::FileSystem& files;
  std::string appDataPath;
  // The options of config.cfg, read at each send.
  std::function<CardPackageOptions()> packageOptions;
  CardSettings settings;
  // Paces the pumps; null runs without them (tests drive pollCards and receiveTick).
  platform::EventLoop* loop = nullptr;
  // Where the link reports its state ("Connection OK", "Connection failed"); none in
  // tests that do not look.
  LinkState* linkState = nullptr;
  // The card answers again after a failure of its link: what waited for it may go out.
  std::function<void()> linkBack;
  // Reads Solvane's current job (preview) and current keys; false when it could not.
  std::function<bool()> readCurrentJob;
  // Writes readbackJob for Solvane under this file name ("\inkkeys.xml", ...).
  std::function<void(const std::string&)> writeInkKeys;
  std::chrono::milliseconds connectTimeout{3000};
  // The longest a readback may hold the main loop.
  std::chrono::milliseconds readbackLimit{kReadbackLimit};
  // The longest a readback goes on without a package.
  std::chrono::milliseconds readbackStall{kReadbackStall};
  // The bytes of traffic lines the log takes in one kTrafficLogWindow.
  std::size_t trafficLogBytesPerWindow = kTrafficLogBytesPerWindow;
};

// Traffic lines of one exchange (a readback, a job send, a run of receive ticks without
// a quiet one between) that go to the log; the rest are counted and said in one line when
// the exchange ends, or every kUnloggedNotice while it goes on. A card that keeps
// talking would otherwise fill the disk with its frames.
inline constexpr int kExchangeTrafficLines = 200;
inline constexpr std::chrono::seconds kUnloggedNotice{60};

// Packages a readback may bring: every slot, the name, STOP, a coater unit and a few that
// the card sends again. A card sending more is not ending its readback, and reading on
// would hold the main loop up to the readback limit.
inline constexpr int kReadbackPackages = CardReadback::kSlots + 8;

class CardLink {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{4000};
  static constexpr std::chrono::milliseconds kReceiveInterval{100};
  static constexpr std::chrono::milliseconds kPollStep{50};
  static constexpr std::chrono::milliseconds kReadPause{100};
  static constexpr std::chrono::milliseconds kEmptyAnswerPause{2000};
  static constexpr int kSendAttempts = 3;
  static constexpr int kGiveUpAfter = 3;
  // The pauses before the first, the second and every later retry of a link that is down.
  static constexpr std::array<std::chrono::seconds, 3> kRetryPauses{
      std::chrono::seconds(5), std::chrono::seconds(30), std::chrono::seconds(60)};
  // The loop timers that retry the front and the back card.
  static constexpr int kRetryTimerFront = 8301;
  static constexpr int kRetryTimerBack = 8302;

  explicit CardLink(CardLinkContext context);
  ~CardLink();
  CardLink(const CardLink&) = delete;
  CardLink& operator=(const CardLink&) = delete;

  // Connects the card's configured address; true when connected.
  bool connectCard(Card card, bool startPumps);
  // Closes the card's connection (the pumps stop). With `reconnect`, counts the failure
  // and connects again, or after the fourth in a row gives the link up for lost and
  // retries it from the loop's timer. Without (Stop, Quit), no retry is left behind.
  void disconnectCard(Card card, bool reconnect);
  // The timer's retry of a link that is down: connects and asks for the keep-alive's
  // acknowledge; on failure the next retry is set with the next pause.
  void retryConnect(Card card);
  // The pause of the retry that is set, if one is.
  std::optional<std::chrono::seconds> retryPause(Card card) const { return state(card).retryPause; }
  bool linkLost(Card card) const { return state(card).lost; }
  bool connected(Card card) const;
  // The connect message: connects both cards unless a connect is under way or done.
  void connectCards();

  // 0 when the card acknowledged (up to three sends), 1 otherwise.
  int sendWithAck(Card card, std::string_view frame);
  // 0 when sent, non-zero otherwise.
  int sendRaw(Card card, std::string_view bytes);
  // True when bytes wait within `polls` steps of 50 ms.
  bool waitReadable(Card card, int polls);
  // One scan of what the card sent (see CardFrameScanner); the accepted text or empty.
  std::string receiveFrames(Card card, int pollsPerAttempt, int attempts);

  void pollCards();
  void receiveTick();

  // The job frames of one side; false when a frame was not acknowledged.
  bool sendCardJob(Card card, const jobs::InkKeyJob& job, CardJobSide side);
  bool sendClearConsole();
  // Sends the readback request and, when the card announced its readback, reads it.
  // False when the card did not take the request; its connection is then opened anew.
  // readbackOutcome() says what the readback brought.
  bool requestReadback(Card card);
  // Reads the rest of a readback into readbackJob. Complete only when every unit the
  // readback must hold came with good sums (CardReadback::missingUnits); an incomplete
  // readback leaves readbackJob as it was filled so far and is reported as incomplete.
  ReadbackOutcome parseCardPackages(Card card);
  ReadbackOutcome readbackOutcome(Card card) const { return state(card).readbackOutcome; }

  void startPumps();
  void stopPollPump();
  bool pollPumpRunning() const { return pollPump_ != nullptr; }
  int reconnectCount() const { return reconnectCount_; }
  bool startPackageSeen(Card card) const { return state(card).startPackageSeen; }
  int packageCount(Card card) const { return state(card).packageCount; }
  bool ackSeen(Card card) const { return state(card).ackSeen; }
  const std::string& lastReply(Card card) const { return state(card).lastReply; }
  const std::string& cardMessage() const { return cardMessage_; }
  int coaterValue() const { return coaterValue_; }

 private:
  // What the last receive brought.
  enum class Received {
    kNothing,   // no bytes
    kRejected,  // a block with a wrong sum: its packages will come again
    kTaken,     // a block that was taken, whether or not it held a package text
  };

  struct Connection {
    platform::TcpConnection socket;
    CardFrameScanner scanner;
    bool startPackageSeen = false;
    bool ackSeen = false;
    int packageCount = 0;
    std::string lastReply;
    std::vector<std::string> lastPackages;
    Received lastReceived = Received::kNothing;
    ReadbackOutcome readbackOutcome = ReadbackOutcome::kNone;
    // Given up for lost (said once); retried from the timer until it answers.
    bool lost = false;
    // Failed retries in a row, which pick the pause; the retry that is set.
    int retries = 0;
    std::optional<std::chrono::seconds> retryPause;
    // The next readback answers a readback request of ours (not one the card began).
    bool readbackRequested = false;
    // A readback the card began by itself came incomplete: one more is asked for with a
    // request of our own (kDue until the next poll finds the card answering, kAsked until
    // that readback has come), as a synchronize command is kept once.
    enum class OwnReadbackRetry { kNone, kDue, kAsked } ownReadbackRetry = OwnReadbackRetry::kNone;
  };

  Connection& state(Card card) { return connections_[static_cast<std::size_t>(card)]; }
  const Connection& state(Card card) const { return connections_[static_cast<std::size_t>(card)]; }
  std::string address(Card card) const;
  int port(Card card) const;
  bool twoCards() const;
  void stopPumps();
  bool connectCard(Card card, bool startPumps, bool quiet);
  void scheduleRetry(Card card);
  void cancelRetry(Card card);
  void loseLink(Card card);
  // The card answered: failures in a row start from none, a link that was given up for
  // lost is back (said once), and after any failure linkBack is told.
  void answered();
  void readbackStep(Card card, std::string_view announcement);
  // After a readback: an incomplete one that the card began is asked for once more.
  void settleOwnReadbackRetry(Card card, bool requested, ReadbackOutcome outcome);
  // The poll found the card answering: the readback asked for once more goes out.
  void requestOwnReadbackRetry(Card card);
  std::string inkKeysFileName(Card card);
  void evaluateCardMessage();
  // Acknowledges `count` packages; a send that fails disconnects (with reconnect) and
  // gives false.
  bool acknowledge(Card card, int count);
  // One piece of a readback; false when an acknowledge could not be sent.
  bool processPiece(Card card, const std::string& piece, CardReadback& readback);
  PackageDecoding decoding() const;
  void report(LinkCondition condition, std::string_view text);
  // A traffic line of bytes sent or received, within the exchange's budget.
  void traffic(std::string_view bytes, bool sent, bool backMark);
  // A traffic text line that belongs to a frame (a card message); dropped over budget.
  void frameText(std::string_view text);
  // Whether a line of `bytes` bytes fits the budgets; counts it when it does.
  bool trafficFits(std::size_t bytes);
  // Ends the exchange: the lines not logged are said, and the budget starts again.
  void endExchange();
  void sayUnlogged();

  CardLinkContext context_;
  std::array<Connection, 2> connections_;
  bool cardLinkUp_ = false;
  int reconnectCount_ = 0;
  std::string cardMessage_;
  // A job went out and the card has not yet said whether the console took it ("CPC send
  // ok", "last send error").
  bool sendUnconfirmed_ = false;
  int coaterValue_ = 0;
  int exchangeLines_ = 0;
  // The traffic bytes logged in the window that began at trafficWindowStart_.
  std::size_t trafficWindowBytes_ = 0;
  std::optional<std::chrono::steady_clock::time_point> trafficWindowStart_;
  int unloggedFrames_ = 0;
  std::chrono::steady_clock::time_point unloggedSince_{};
  std::unique_ptr<platform::PumpThread> pollPump_;
  std::unique_ptr<platform::PumpThread> receivePump_;
};

// The coater value file "<appData>/Temp/coater.txt": "<COATER_VALUE>%d</COATER_VALUE>".
std::optional<int> readCoaterValue(platform::FileSystem& files, std::string_view appDataPath);
void writeCoaterValue(platform::FileSystem& files, std::string_view appDataPath, int value);

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_LINK_H_
