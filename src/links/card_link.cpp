#include "links/card_link.h"

#include <algorithm>
#include <utility>

#include "config/tag_value.h"
#include "jobs/incomplete_readback.h"
#include "jobs/inkkey_writer.h"
#include "links/card_colour_codes.h"
#include "links/card_frame.h"
#include "platform/text.h"

namespace kestavo::links {

namespace {

constexpr std::size_t kReadChunk = 1500;
// What one receive takes at most; a readback of the largest consoles is a few kB.
constexpr std::size_t kMaxBlock = 64 * 1024;
constexpr int kParsePolls = 100;
constexpr int kParsePollsPerAttempt = 10;
constexpr int kParseAttempts = 25;
constexpr int kEmptyAnswersBeforeAcknowledge = 2;

std::string coaterFile(std::string_view appDataPath) {
  return std::string(appDataPath) + "/Temp/coater.txt";
}

}  // namespace

std::optional<int> readCoaterValue(platform::FileSystem& files, std::string_view appDataPath) {
  const std::optional<std::string> text = files.readFile(coaterFile(appDataPath), 4096);
  if (!text || text->empty()) return std::nullopt;
  return platform::atoiC(config::tagValue(*text, "COATER_VALUE"));
}

void writeCoaterValue(platform::FileSystem& files, std::string_view appDataPath, int value) {
  files.writeFile(coaterFile(appDataPath),
                  platform::cformat("<COATER_VALUE>%d</COATER_VALUE>", value));
}

CardLink::CardLink(CardLinkContext context) : context_(std::move(context)) {}

CardLink::~CardLink() {
  stopPumps();
  cancelRetry(Card::kFront);
  cancelRetry(Card::kBack);
}

std::string CardLink::address(Card card) const {
  return card == Card::kFront ? context_.configuration.IP_ADDRESS
                              : context_.configuration.IP_ADDRESS2;
}

int CardLink::port(Card card) const {
  return card == Card::kFront ? context_.configuration.IP_PORT : context_.configuration.IP_PORT2;
}

bool CardLink::twoCards() const { return context_.configuration.twoCards(); }

void CardLink::report(LinkCondition condition, std::string_view text) {
  if (context_.linkState != nullptr) context_.linkState->report(condition, text);
}

bool CardLink::connected(Card card) const { return state(card).socket.valid(); }

PackageDecoding CardLink::decoding() const {
  const config::Configuration& c = context_.configuration;
  PackageDecoding decoding;
  decoding.coaterHandling = context_.packageOptions && context_.packageOptions().sendCoater;
  decoding.unitOffset = c.WEB_PRESS_SINGLE_CONSOLE || c.MITSUBISHI_WEB || c.FLIP_UNITS_FRONT_BACK;
  return decoding;
}

bool CardLink::connectCard(Card card, bool startPumps) {
  return connectCard(card, startPumps, false);
}

bool CardLink::connectCard(Card card, bool startPumps, bool quiet) {
  Connection& connection = state(card);
  connection.socket.close();
  connection.scanner.reset();
  connection.startPackageSeen = false;
  connection.readbackRequested = false;
  if (!connection.socket.create()) return false;
  const std::string where = address(card);
  // A link given up for lost was said to be so once; its retries say nothing until one
  // gets through.
  if (!quiet) context_.log.writeTrafficText("Connecting to Card " + where);
  cardLinkUp_ = true;
  if (!connection.socket.connect(where, port(card), context_.connectTimeout)) {
    const int error = connection.socket.lastError();
    const int handle = connection.socket.handle();
    connection.socket.close();
    cardLinkUp_ = false;
    if (quiet) return false;
    context_.log.writeTrafficText(platform::cformat("Sock3=%d WSAGetLastError: %d", handle, error));
    report(LinkCondition::kNotConnected, "Connection failed");
    context_.log.writeTrafficText("Couldn't connect to Card " + where +
                                  platform::cformat("WSAGetLastError: %d", error));
    return false;
  }
  if (quiet) {
    // Back only once it answers (retryConnect), which the link state then says.
    context_.log.writeTrafficText("Connecting to Card " + where);
  } else if (reconnectCount_ > 0) {
    // Opened again after a failure, it counts once the card has answered.
    report(LinkCondition::kConnecting, "Not connected");
  } else {
    report(LinkCondition::kConnected, "Connection OK");
  }
  context_.log.writeTrafficText("Connected to Card ");
  if (startPumps) this->startPumps();
  return true;
}

void CardLink::connectCards() {
  if (cardLinkUp_ && connected(Card::kFront)) return;
  connectCard(Card::kFront, true);
  if (twoCards()) connectCard(Card::kBack, true);
}

void CardLink::disconnectCard(Card card, bool reconnect) {
  stopPumps();
  state(card).socket.close();
  state(card).scanner.reset();
  state(card).startPackageSeen = false;
  if (!connected(Card::kFront) && !connected(Card::kBack)) cardLinkUp_ = false;
  if (!reconnect) {
    // Stopped by the operator: Start connects anew.
    cancelRetry(card);
    state(card).lost = false;
    state(card).retries = 0;
    return;
  }
  if (!state(card).lost) {
    std::lock_guard lock(context_.log.logLock());
    report(LinkCondition::kConnecting, "Not connected");
    context_.log.writeTrafficText("DisConnect from Card " + address(card));
  }
  ++reconnectCount_;
  if (reconnectCount_ > kGiveUpAfter) {
    loseLink(card);
    return;
  }
  if (!connectCard(card, true)) scheduleRetry(card);
}

void CardLink::loseLink(Card card) {
  Connection& connection = state(card);
  if (!connection.lost) {
    connection.lost = true;
    std::lock_guard lock(context_.log.logLock());
    context_.log.writeLine(platform::cformat(
        "card link lost, trying again after %lld s, %lld s, then every %lld s",
        static_cast<long long>(kRetryPauses[0].count()),
        static_cast<long long>(kRetryPauses[1].count()),
        static_cast<long long>(kRetryPauses[2].count())));
    report(LinkCondition::kNotConnected, "Connection failed");
  }
  scheduleRetry(card);
}

void CardLink::scheduleRetry(Card card) {
  Connection& connection = state(card);
  // A retry that is set keeps its time: failures in between do not put it off.
  if (connection.retryPause) return;
  const std::size_t step =
      std::min(static_cast<std::size_t>(connection.retries), kRetryPauses.size() - 1);
  connection.retryPause = kRetryPauses[step];
  if (context_.loop == nullptr) return;
  context_.loop->setTimer(card == Card::kFront ? kRetryTimerFront : kRetryTimerBack,
                          std::chrono::duration_cast<std::chrono::milliseconds>(kRetryPauses[step]),
                          [this, card] { retryConnect(card); }, "card reconnect");
}

void CardLink::cancelRetry(Card card) {
  state(card).retryPause.reset();
  if (context_.loop != nullptr) {
    context_.loop->killTimer(card == Card::kFront ? kRetryTimerFront : kRetryTimerBack);
  }
}

void CardLink::retryConnect(Card card) {
  cancelRetry(card);
  Connection& connection = state(card);
  // Start, the connect message or a failure's reconnect was first; its next keep-alive
  // tells whether the card answers.
  if (connected(card)) return;
  if (!connectCard(card, true, connection.lost)) {
    ++connection.retries;
    scheduleRetry(card);
    return;
  }
  // Connected is not yet answering: a card that takes the connection and then says
  // nothing is still lost.
  if (sendWithAck(card, keepAliveFrame()) != 0) {
    ++connection.retries;
    disconnectCard(card, true);
    return;
  }
  answered();
}

void CardLink::answered() {
  // Any failure since the last answer may have kept a job from the card.
  const bool recovered = reconnectCount_ > 0;
  if (recovered) report(LinkCondition::kConnected, "Connection OK");
  reconnectCount_ = 0;
  for (Card card : {Card::kFront, Card::kBack}) {
    Connection& connection = state(card);
    if (!connection.socket.valid()) continue;
    connection.retries = 0;
    if (!connection.lost) continue;
    connection.lost = false;
    {
      std::lock_guard lock(context_.log.logLock());
      context_.log.writeLine("card link back");
      report(LinkCondition::kConnected, "Connection OK");
    }
  }
  if (recovered && context_.linkBack) context_.linkBack();
}

void CardLink::startPumps() {
  if (context_.loop == nullptr) return;
  if (!pollPump_) {
    pollPump_ = std::make_unique<platform::PumpThread>(*context_.loop, kPollInterval,
                                                       [this] { pollCards(); }, "card poll");
  }
  if (!receivePump_) {
    receivePump_ = std::make_unique<platform::PumpThread>(*context_.loop, kReceiveInterval,
                                                          [this] { receiveTick(); }, "card receive");
  }
}

void CardLink::stopPollPump() {
  if (!pollPump_) return;
  pollPump_->stop();
  pollPump_.reset();
}

void CardLink::stopPumps() {
  stopPollPump();
  if (receivePump_) {
    receivePump_->stop();
    receivePump_.reset();
  }
}

bool CardLink::trafficFits(std::size_t bytes) {
  if (exchangeLines_ >= kExchangeTrafficLines) return false;
  const auto now = context_.clock.monotonic();
  if (!trafficWindowStart_ || now - *trafficWindowStart_ >= kTrafficLogWindow) {
    trafficWindowStart_ = now;
    trafficWindowBytes_ = 0;
  }
  if (trafficWindowBytes_ + bytes > context_.trafficLogBytesPerWindow) return false;
  trafficWindowBytes_ += bytes;
  ++exchangeLines_;
  return true;
}

void CardLink::traffic(std::string_view bytes, bool sent, bool backMark) {
  // The line: time stamp, direction and count (at most 47 characters), three for every
  // byte, the line end.
  if (trafficFits(49 + 3 * bytes.size())) {
    context_.log.writeTraffic(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                              sent ? 1 : 0, backMark);
    return;
  }
  if (unloggedFrames_ == 0) unloggedSince_ = context_.clock.monotonic();
  ++unloggedFrames_;
  if (context_.clock.monotonic() - unloggedSince_ >= kUnloggedNotice) {
    sayUnlogged();
    unloggedSince_ = context_.clock.monotonic();
  }
}

void CardLink::frameText(std::string_view text) {
  if (trafficFits(30 + text.size())) context_.log.writeTrafficText(text);
}

void CardLink::sayUnlogged() {
  if (unloggedFrames_ == 0) return;
  context_.log.writeTrafficText(
      platform::cformat("card traffic: %d more frames not logged", unloggedFrames_));
  unloggedFrames_ = 0;
}

void CardLink::endExchange() {
  sayUnlogged();
  exchangeLines_ = 0;
}

int CardLink::sendRaw(Card card, std::string_view bytes) {
  platform::TcpConnection& socket = state(card).socket;
  if (!socket.valid()) return 1;
  if (!socket.sendAll(bytes)) return 2;
  // Raw sends are logged without the back card's mark.
  traffic(bytes, true, false);
  return 0;
}

int CardLink::sendWithAck(Card card, std::string_view frame) {
  Connection& connection = state(card);
  if (!connection.socket.valid()) return 1;
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    if (!connection.socket.sendAll(frame)) return 1;
    traffic(frame, true, card == Card::kBack);
    connection.ackSeen = false;
    connection.lastReply.clear();
    receiveFrames(card, 1, 5);
    if (connection.ackSeen) return 0;
  }
  return 1;
}

bool CardLink::waitReadable(Card card, int polls) {
  platform::TcpConnection& socket = state(card).socket;
  if (!socket.valid() || polls < 1) return false;
  for (int poll = 0; poll < polls; ++poll) {
    const auto until = context_.clock.monotonic() + kPollStep;
    // Wakes as soon as bytes come; a peer that closed wakes it too, with none waiting.
    if (socket.waitReadable(kPollStep) && socket.bytesWaiting() > 0) return true;
    const auto now = context_.clock.monotonic();
    if (now < until) {
      context_.clock.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(until - now));
    }
  }
  return false;
}

std::string CardLink::receiveFrames(Card card, int pollsPerAttempt, int attempts) {
  Connection& connection = state(card);
  connection.packageCount = 0;
  connection.ackSeen = false;
  connection.lastReply.clear();
  connection.lastPackages.clear();
  cardMessage_.clear();
  connection.lastReceived = Received::kNothing;

  std::string block;
  for (int attempt = 0; attempt < attempts && block.empty(); ++attempt) {
    if (waitReadable(card, pollsPerAttempt)) {
      context_.clock.sleep(kReadPause);
      // All that is there: a readback of many units is longer than one Ethernet frame.
      while (block.size() < kMaxBlock) {
        const std::optional<std::string> part = connection.socket.receiveAvailable(kReadChunk);
        if (!part || part->empty()) break;
        block += *part;
      }
    }
    if (block.empty()) context_.clock.sleep(kReadPause);
  }
  if (block.empty()) return {};
  traffic(block, false, card == Card::kBack);

  connection.scanner.decoding = decoding();
  CardScan scan = connection.scanner.scan(block);
  connection.ackSeen = scan.ackSeen;
  connection.packageCount = scan.packageCount;
  if (scan.startPackageSeen) {
    connection.startPackageSeen = true;
    frameText("found start package udtools1");
  }
  if (scan.message) {
    cardMessage_ = *scan.message;
    frameText("Message  " + cardMessage_);
  }
  if (!scan.accepted()) {
    // Nothing of it is answered, so the card sends it again.
    connection.packageCount = 0;
    connection.lastReceived = Received::kRejected;
    return {};
  }
  connection.lastReceived = Received::kTaken;
  if (scan.coaterValue) {
    coaterValue_ = *scan.coaterValue;
    writeCoaterValue(context_.files, context_.appDataPath, coaterValue_);
  }
  if (scan.sumOk) {
    // Frames without a text are answered here; the texts are answered by whoever takes
    // them (the readback), so that a lost one is asked for again.
    if (!acknowledge(card, scan.packageCount - scan.decodedCount)) {
      connection.packageCount = 0;
      connection.lastReceived = Received::kNothing;
      return {};
    }
    connection.packageCount = scan.decodedCount;
  }
  connection.lastReply = scan.text;
  connection.lastPackages = scan.packages;
  return scan.text;
}

bool CardLink::acknowledge(Card card, int count) {
  for (int i = 0; i < count; ++i) {
    if (sendRaw(card, acknowledgeFrame()) == 0) continue;
    // A card that stops reading would have every further acknowledge wait out its send.
    disconnectCard(card, true);
    return false;
  }
  return true;
}

void CardLink::evaluateCardMessage() {
  const std::string message = platform::toLower(cardMessage_);
  if (message.find("cpc connection ok") != std::string::npos) {
    report(LinkCondition::kConnected, "Connection OK");
  } else if (message.find("cpc connection error") != std::string::npos) {
    report(LinkCondition::kNotConnected, "Connection failed");
  } else if (message.find("cpc send ok") != std::string::npos) {
    // The card says so every few seconds, whether or not a job went out: it confirms the
    // job last sent, once, and never over a failure told since that job.
    if (!std::exchange(sendUnconfirmed_, false)) return;
    std::lock_guard lock(context_.log.logLock());
    for (const auto& [entry, value] : context_.log.statusEntries()) {
      if (entry == "Transfer" && value == "not transfered") return;
    }
    context_.log.setStatus("successful transfered");
  } else if (message.find("last send error") != std::string::npos) {
    if (!std::exchange(sendUnconfirmed_, false)) return;
    context_.log.setStatus("not transfered", "the console card reported a send error");
  }
}

void CardLink::pollCards() {
  // Which card acknowledged its keep-alive in this poll: only one that answers is asked
  // for a readback again.
  std::array<bool, 2> keptAlive{};
  if (state(Card::kFront).startPackageSeen) {
    readbackStep(Card::kFront, "received start package");
  } else if (sendWithAck(Card::kFront, keepAliveFrame()) != 0) {
    disconnectCard(Card::kFront, true);
    return;
  } else {
    keptAlive[0] = true;
  }
  if (twoCards()) {
    if (state(Card::kBack).startPackageSeen) {
      readbackStep(Card::kBack, "received start package2");
    } else if (sendWithAck(Card::kBack, keepAliveFrame()) != 0) {
      disconnectCard(Card::kBack, true);
      return;
    } else {
      keptAlive[1] = true;
    }
  }
  answered();
  // The message frame was acknowledged when it was received; a second acknowledge
  // would be taken by the card for its next package's.
  if (context_.configuration.TARNCONTROL_CP2K && !cardMessage_.empty()) evaluateCardMessage();
  if (keptAlive[0]) requestOwnReadbackRetry(Card::kFront);
  if (keptAlive[1]) requestOwnReadbackRetry(Card::kBack);
}

void CardLink::receiveTick() {
  const bool cp2k = context_.configuration.TARNCONTROL_CP2K;
  receiveFrames(Card::kFront, context_.settings.receivePolls, 1);
  Connection& front = state(Card::kFront);
  // A quiet tick ends a run of ticks that brought frames.
  if (front.lastReceived == Received::kNothing &&
      (!twoCards() || state(Card::kBack).lastReceived == Received::kNothing)) {
    endExchange();
  }
  if (!front.startPackageSeen) {
    if (!acknowledge(Card::kFront, front.packageCount)) return;
    if (cp2k && !cardMessage_.empty()) {
      frameText(cardMessage_);
      evaluateCardMessage();
      startPumps();
    }
  } else if (!cp2k) {
    readbackStep(Card::kFront, "received start package check");
  }
  if (!twoCards()) return;
  // With one console for both sides, the back card has something to say only for a
  // two-sided job.
  if (context_.jobState.dualConsole != 1 && !context_.jobState.twoSided) return;
  receiveFrames(Card::kBack, context_.settings.receivePolls, 1);
  Connection& back = state(Card::kBack);
  if (!back.startPackageSeen) {
    acknowledge(Card::kBack, back.packageCount);
  } else if (!cp2k) {
    readbackStep(Card::kBack, "received start package2");
  }
}

std::string CardLink::inkKeysFileName(Card card) {
  if (card == Card::kBack) return jobs::kInkKeysBackFile;
  jobs::JobState& job = context_.jobState;
  if (job.dualConsole == 1 && (job.transferSide == 0 || job.transferSide == 1)) {
    const bool front = job.transferSide == 0;
    job.transferSide = -1;
    return front ? jobs::kInkKeysFrontFile : jobs::kInkKeysBackFile;
  }
  return twoCards() ? jobs::kInkKeysFrontFile : jobs::kInkKeysFile;
}

void CardLink::readbackStep(Card card, std::string_view announcement) {
  const platform::LoopWork work("reading the card's readback");
  stopPollPump();
  context_.log.writeTrafficText(announcement);
  context_.readbackJob.clear();
  const bool requested = std::exchange(state(card).readbackRequested, false);
  const ReadbackOutcome outcome = parseCardPackages(card);
  state(card).readbackOutcome = outcome;
  settleOwnReadbackRetry(card, requested, outcome);
  if (outcome == ReadbackOutcome::kComplete) {
    context_.log.writeTrafficText(card == Card::kFront ? "save inkkeys" : "save inkkeys2");
    if (context_.writeInkKeys) context_.writeInkKeys(inkKeysFileName(card));
  }
  state(card).startPackageSeen = false;
  endExchange();
}

void CardLink::settleOwnReadbackRetry(Card card, bool requested, ReadbackOutcome outcome) {
  using Retry = Connection::OwnReadbackRetry;
  Retry& retry = state(card).ownReadbackRetry;
  if (outcome != ReadbackOutcome::kIncomplete) {
    // Whole (or nothing to publish), however it came: nothing is left to ask for.
    retry = Retry::kNone;
    return;
  }
  if (!requested) {
    if (retry == Retry::kNone) {
      retry = Retry::kDue;
      context_.log.writeLine("card readback started by the card incomplete, asking once more");
    }
    return;
  }
  // A synchronize command keeps its own one more try; this one was ours.
  if (retry == Retry::kAsked) {
    retry = Retry::kNone;
    context_.log.writeLine("card readback given up after two incomplete readbacks");
  }
}

void CardLink::requestOwnReadbackRetry(Card card) {
  using Retry = Connection::OwnReadbackRetry;
  Connection& connection = state(card);
  if (connection.ownReadbackRetry != Retry::kDue || !connected(card)) return;
  connection.ownReadbackRetry = Retry::kAsked;
  context_.log.writeLine(card == Card::kFront ? "send req data after incomplete readback"
                                              : "send req data after incomplete readback2");
  if (!requestReadback(card)) {
    // The one more try is spent; the link is opened anew by the request.
    connection.ownReadbackRetry = Retry::kNone;
    context_.log.writeLine("start request with error");
  }
}

bool CardLink::processPiece(Card card, const std::string& piece, CardReadback& readback) {
  if (piece.empty()) return true;
  readback.take(piece);
  if (sendRaw(card, acknowledgeFrame()) != 0) {
    disconnectCard(card, true);
    return false;
  }
  return true;
}

ReadbackOutcome CardLink::parseCardPackages(Card card) {
  CardReadback readback(
      {context_.configuration, context_.jobState, context_.previewJob, state(card).scanner,
       card == Card::kBack && twoCards(),
       [this](std::string_view line) { context_.log.writeTrafficText(line); },
       card == Card::kFront && twoCards()},
      context_.readbackJob);
  int emptyAnswers = 0;
  int rejectedBlocks = 0;
  int packages = 0;
  bool linkLost = false;
  for (const std::string& piece : std::vector<std::string>(state(card).lastPackages)) {
    ++packages;
    if (!processPiece(card, piece, readback)) {
      linkLost = true;
      break;
    }
  }
  const auto deadline = context_.clock.monotonic() + context_.readbackLimit;
  auto lastProgress = context_.clock.monotonic();
  while (!linkLost && !readback.stopped()) {
    if (context_.clock.monotonic() - lastProgress >= context_.readbackStall) {
      context_.log.writeTrafficText(platform::cformat(
          "card readback stopped: no package for %lld s",
          static_cast<long long>(
              std::chrono::duration_cast<std::chrono::seconds>(context_.readbackStall).count())));
      break;
    }
    if (packages > kReadbackPackages) {
      context_.log.writeTrafficText(
          platform::cformat("card readback stopped after %d packages", packages));
      break;
    }
    if (context_.clock.monotonic() >= deadline) {
      context_.log.writeTrafficText(platform::cformat(
          "card readback stopped after %lld s",
          static_cast<long long>(
              std::chrono::duration_cast<std::chrono::seconds>(context_.readbackLimit).count())));
      break;
    }
    // Silence ends a readback too, but never later than the stall would.
    const auto stallLeft = context_.readbackStall - (context_.clock.monotonic() - lastProgress);
    const int polls = static_cast<int>(std::min<long long>(
        kParsePolls, std::chrono::duration_cast<std::chrono::milliseconds>(stallLeft).count() /
                         kPollStep.count() + 1));
    if (!waitReadable(card, polls)) break;
    receiveFrames(card, kParsePollsPerAttempt, kParseAttempts);
    const std::vector<std::string> pieces = state(card).lastPackages;
    if (state(card).lastReceived == Received::kRejected) ++rejectedBlocks;
    // Messages, acknowledges and the first part of a frame carry no package text, but
    // nothing of them is missing.
    if (pieces.empty() && state(card).lastReceived == Received::kTaken) continue;
    if (pieces.empty()) {
      // Nothing valid came: ask for the package again, twice, then let it go. A card that
      // still sends nothing valid after that is not going to, and each answer costs the
      // main loop a pause.
      if (emptyAnswers > kEmptyAnswersBeforeAcknowledge) {
        context_.log.writeTrafficText("card readback stopped: nothing valid after the repeats");
        break;
      }
      context_.clock.sleep(kEmptyAnswerPause);
      ++emptyAnswers;
      const std::string& answer =
          emptyAnswers > kEmptyAnswersBeforeAcknowledge ? acknowledgeFrame() : repeatRequestFrame();
      if (sendRaw(card, answer) != 0) {
        disconnectCard(card, true);
        break;
      }
      // The pause before asking again is not the card's silence; letting a package go
      // gives the card no new time.
      if (answer == repeatRequestFrame()) lastProgress = context_.clock.monotonic();
      continue;
    }
    lastProgress = context_.clock.monotonic();
    for (const std::string& piece : pieces) {
      // A block may hold thousands of frames; the bound holds within it too.
      if (++packages > kReadbackPackages) break;
      if (!processPiece(card, piece, readback)) {
        linkLost = true;
        break;
      }
    }
  }
  if (context_.loop != nullptr && connected(Card::kFront) && !pollPump_) startPumps();
  if (readback.stopped()) state(card).startPackageSeen = false;
  if (readback.anyUnit()) answered();
  // Which units were due is known only from Solvane's current job.
  if (context_.readCurrentJob && !context_.readCurrentJob()) {
    context_.log.writeTrafficText("could not read currentjob");
    return ReadbackOutcome::kNone;
  }
  const std::vector<int> missing = readback.missingUnits();
  if (missing.empty()) {
    // A readback of only STOP for a job without colours has nothing to publish.
    if (!readback.anyUnit()) return ReadbackOutcome::kNone;
    readback.fillJob();
    return ReadbackOutcome::kComplete;
  }
  if (rejectedBlocks > 0) {
    context_.log.writeLine(platform::cformat("card readback: %d blocks with wrong sums",
                                             rejectedBlocks));
  }
  // Zeros where units are missing would tell Solvane that the printer closed them.
  jobs::reportIncompleteReadback(context_.log, missing);
  return ReadbackOutcome::kIncomplete;
}

bool CardLink::sendCardJob(Card card, const jobs::InkKeyJob& job, CardJobSide side) {
  const platform::LoopWork work("sending the job to the card");
  const CardPackageOptions options =
      context_.packageOptions ? context_.packageOptions() : CardPackageOptions{};
  int coater = 0;
  if (options.sendCoater) {
    coater = readCoaterValue(context_.files, context_.appDataPath).value_or(0);
    context_.log.writeTrafficText(platform::cformat("%d", coater));
  }
  jobs::JobState state = context_.jobState;
  if (state.jobName.empty()) state.jobName = job.name;
  const CardJobInput input{context_.configuration,
                           options,
                           state,
                           job,
                           context_.currentKeysJob,
                           context_.configuration.KBA_COLOR_CODE_MANAGER
                               ? managedColourCodes(job, options.colourCodeTable)
                               : std::vector<int>{},
                           coater,
                           context_.clock.localTime()};
  const std::vector<std::string> frames = cardJobFrames(input, side);
  endExchange();
  struct ExchangeEnd {
    CardLink& link;
    ~ExchangeEnd() { link.endExchange(); }
  } exchangeEnd{*this};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (sendWithAck(card, frames[i]) == 0) continue;
    if (i == 0) {
      context_.log.writeTrafficText(platform::cformat(
          "Sock2=%d WSAGetLastError: %d", this->state(card).socket.handle(),
          this->state(card).socket.lastError()));
    }
    disconnectCard(card, true);
    // A job that got as far as its end frame says it did not arrive, after the link's
    // own news, which would replace it.
    if (i + 1 == frames.size() && side.presetMode) {
      sendUnconfirmed_ = false;
      context_.log.setStatus("not transfered");
    }
    return false;
  }
  answered();
  if (side.presetMode) {
    // The card of a CP2000 console says later whether the console took it.
    sendUnconfirmed_ = true;
    context_.log.setStatus("successful transfered");
  }
  startPumps();
  return true;
}

bool CardLink::sendClearConsole() {
  for (const std::string& frame : clearConsoleFrames()) {
    if (sendWithAck(Card::kFront, frame) != 0) {
      disconnectCard(Card::kFront, true);
      return false;
    }
  }
  answered();
  startPumps();
  return true;
}

bool CardLink::requestReadback(Card card) {
  stopPollPump();
  state(card).scanner.startReadback();
  state(card).readbackOutcome = ReadbackOutcome::kNone;
  state(card).readbackRequested = true;
  if (sendWithAck(card, readbackRequestFrame()) != 0) {
    // Left as it is, the link would look connected with its poll pump stopped: no
    // keep-alive and no reconnect until the next job.
    disconnectCard(card, true);
    return false;
  }
  if (state(card).startPackageSeen) {
    readbackStep(card, card == Card::kFront ? "received start package" : "received start package2");
  }
  if (context_.loop != nullptr && connected(Card::kFront) && !pollPump_) startPumps();
  return true;
}

}  // namespace kestavo::links
