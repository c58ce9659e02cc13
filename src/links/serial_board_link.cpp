/*
 * Drives the serial interface board over a serial line: it opens and closes the port, sends a job
 * through the board's acknowledged handshake, and reads each unit's readback. Each open, close and
 * transfer result goes to the shared LinkState through report. sendToBoard sends the enquiry and
 * the header, then each block framed by a unit-start byte, then end of transmission, and waits for
 * the board's acknowledge after each of these. readFromBoard requests unit after unit, gathers the
 * answers in BoardUnitRecord, and stores the whole units in a file that readBoardReadback later
 * parses. Each exchange writes its byte trace to files under appDataPath, and a line whose device
 * has gone is closed so that the next transfer opens it again.
 */
#include "links/serial_board_link.h"

#include <mutex>

#include "links/serial_board_data.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::links {

namespace {

using namespace std::chrono_literals;

// An acknowledge read takes at most 10 bytes, and the enquiry byte may be any one of them.
constexpr std::size_t kAcknowledgeReadBytes = 10;
constexpr std::size_t kReadbackReadBytes = 5000;
constexpr int kTrailingChecks = 3;
constexpr auto kAfterOpen = 3ms;
constexpr auto kBeforeExchange = 20ms;
constexpr auto kBeforeRead = 10ms;
constexpr auto kAfterSilentCycle = 100ms;

std::string hexBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 3);
  // "%02X " gives three characters per byte, which is what the reserve allows for.
  for (char byte : bytes) text += platform::cformat("%02X ", static_cast<std::uint8_t>(byte));
  return text;
}

// The calls in this file pass direction 1 for bytes written and 0 for bytes read.
void traffic(log::ActivityLog& log, std::string_view bytes, int direction) {
  if (bytes.empty()) return;
  log.writeTraffic(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), direction,
                   false);
}

}  // namespace

SerialLineOpener serialPortOpener() {
  return [](const std::string& portName, const platform::SerialSettings& settings,
            std::string* problem) -> std::unique_ptr<platform::SerialLine> {
    // The context's openLine can hold this opener or any other with the same signature.
    return platform::SerialPort::open(portName, settings, problem);
  };
}

SerialBoardLink::SerialBoardLink(SerialBoardContext context) : context_(std::move(context)) {}

SerialBoardLink::~SerialBoardLink() = default;

std::string SerialBoardLink::portName() const { return context_.configuration.SERIAL_PORT; }

std::string SerialBoardLink::dataFile(std::string_view name) const {
  return context_.appDataPath + std::string(name);
}

void SerialBoardLink::report(LinkCondition condition, std::string_view text) const {
  if (context_.linkState != nullptr) context_.linkState->report(condition, text);
}

bool SerialBoardLink::open() {
  // Opening an open link reports nothing, so the link state is not rewritten.
  if (line_ != nullptr) return true;
  const config::Configuration& settings = context_.configuration;
  const std::string port = portName();
  const platform::SerialSettings line{settings.SERIAL_BAUDRATE, settings.SERIAL_DATABITS,
                                      settings.SERIAL_PARITY, settings.SERIAL_STOPBITS};
  std::string problem;
  // Without an opener, line_ stays null and the link reports not connected.
  if (context_.openLine) line_ = context_.openLine(port, line, &problem);
  log::ActivityLog& log = context_.log;
  if (line_ == nullptr) {
    // The log's lock is recursive and LinkState works under the same lock, so the report and the
    // lines around it are written as one group.
    std::lock_guard<std::recursive_mutex> lock(log.logLock());
    log.writeLine("serial port " + port + ": " + (problem.empty() ? "not opened" : problem));
    log.writeLine("Invalid handle " + port);
    report(LinkCondition::kNotConnected, "Not connected");
    log.writeLine("DisConnect from port " + port);
    return false;
  }
  openPortName_ = port;
  context_.clock.sleep(kAfterOpen);
  std::lock_guard<std::recursive_mutex> lock(log.logLock());
  report(LinkCondition::kConnected, "Connection OK");
  log.writeLine("Connected to port " + port);
  return true;
}

void SerialBoardLink::close() {
  // close reports "Not connected" even when nothing was open. It names the port that was opened,
  // or the configured one when there is none.
  line_.reset();
  const std::string port = openPortName_.empty() ? portName() : openPortName_;
  openPortName_.clear();
  std::lock_guard<std::recursive_mutex> lock(context_.log.logLock());
  report(LinkCondition::kNotConnected, "Not connected");
  context_.log.writeLine("DisConnect from port " + port);
}

bool SerialBoardLink::ensureOpen() { return line_ != nullptr || open(); }

bool SerialBoardLink::lineGone() const { return line_ != nullptr && line_->deviceGone(); }

void SerialBoardLink::closeIfGone() {
  if (!lineGone()) return;
  // The device behind the name has gone (unplugged, or the board's end closed). Held
  // open, the dead line would fail every later transfer even after the device is back;
  // the next transfer opens the configured name again instead.
  context_.log.writeLine("serial port " + openPortName_ +
                         " gone: closed, opened again at the next transfer");
  close();
}

void SerialBoardLink::writeByte(std::uint8_t byte, std::string& trace) {
  // A byte the line did not take is not repeated: the board's missing acknowledge
  // decides whether the block goes again.
  if (!line_->writeByte(byte)) ++failedWrites_;
  // The trace records every byte, whether or not the line took it.
  trace += static_cast<char>(byte);
}

void SerialBoardLink::writeBytes(std::string_view bytes, std::string& trace, bool paced) {
  const int delay = context_.configuration.SERIAL_DELLAY_BETWEEN_BYTES;
  std::size_t written = 0;
  for (char byte : bytes) {
    // Stops at the first byte after the device has gone, and only the bytes actually written are
    // logged as traffic.
    if (lineGone()) break;
    // Only the unit blocks are paced, with the configured number of milliseconds before each byte.
    if (paced && delay > 0) context_.clock.sleep(std::chrono::milliseconds(delay));
    writeByte(static_cast<std::uint8_t>(byte), trace);
    ++written;
  }
  traffic(context_.log, bytes.substr(0, written), 1);
}

SerialBoardLink::Reply SerialBoardLink::replyCycle(std::size_t maxBytes, std::string& trace) {
  Reply reply;
  if (lineGone()) return reply;
  context_.clock.sleep(kBeforeRead);
  // Waits up to kReplyWait for a first byte, then takes whatever has arrived, up to maxBytes.
  if (line_->waitForByte(kReplyWait)) reply.bytes = line_->readAvailable(maxBytes);
  trace += reply.bytes;
  reply.acknowledged = reply.bytes.find(static_cast<char>(kBoardEnquiry)) != std::string::npos;
  return reply;
}

bool SerialBoardLink::waitForAcknowledge(std::string& trace) {
  // Tries up to kAcknowledgeCycles cycles and logs each reply. A cycle without the enquiry byte is
  // followed by a 100 ms pause, unless the line has gone.
  for (int cycle = 0; cycle < kAcknowledgeCycles && !lineGone(); ++cycle) {
    const Reply reply = replyCycle(kAcknowledgeReadBytes, trace);
    traffic(context_.log, reply.bytes, 0);
    if (reply.acknowledged) return true;
    if (lineGone()) break;
    context_.clock.sleep(kAfterSilentCycle);
  }
  return false;
}

bool SerialBoardLink::sendToBoard(int keys, int blockCount, std::string_view header,
                                  std::string_view blocks) {
  if (!ensureOpen()) return false;
  // Blocks are K + 5 bytes each, the size boardUnitBlock builds.
  const std::size_t blockSize = static_cast<std::size_t>(keys) + 5;
  std::string trace;
  failedWrites_ = 0;
  // Every way out goes through finish: the trace file, the count of bytes the line did not take,
  // and closing a dead line.
  auto finish = [&](bool acknowledged) {
    if (!platform::writeFile(dataFile("\\ToBoard.out"), trace)) {
      context_.log.writeLine("not written:" + dataFile("\\ToBoard.out"));
    }
    if (failedWrites_ > 0) {
      context_.log.writeLine(platform::cformat("serial port %s did not take %d bytes",
                                               portName().c_str(), failedWrites_));
    }
    closeIfGone();
    return acknowledged;
  };

  // The enquiry byte and the four header bytes go unpaced, and the board must acknowledge them
  // before any block is sent.
  std::string opening(1, static_cast<char>(kBoardEnquiry));
  opening += header;
  writeBytes(opening, trace, false);
  if (!waitForAcknowledge(trace)) return finish(false);

  for (int block = 0; block < blockCount; ++block) {
    const std::string_view bytes = blocks.substr(static_cast<std::size_t>(block) * blockSize,
                                                 blockSize);
    std::string framed(1, static_cast<char>(kBoardUnitStart));
    framed += bytes;
    bool acknowledged = false;
    // Each block gets up to kBlockAttempts tries. The first block left without an acknowledge ends
    // the transfer, and the blocks after it are never sent.
    for (int attempt = 0; attempt < kBlockAttempts && !acknowledged && !lineGone(); ++attempt) {
      writeBytes(framed, trace, true);
      acknowledged = waitForAcknowledge(trace);
    }
    if (!acknowledged) return finish(false);
  }

  writeBytes(std::string(1, static_cast<char>(kBoardEndOfTransmission)), trace, false);
  // The board's acknowledge of end of transmission decides the result.
  return finish(waitForAcknowledge(trace));
}

bool SerialBoardLink::sendJob(const jobs::InkKeyJob& job, int units, int keys) {
  const platform::LoopWork work("sending the job to the serial board");
  log::ActivityLog& log = context_.log;
  bool sent = false;
  // The limits keep K + 3 and the unit number within one byte each. A job out of range is not sent
  // but is still reported, and its status is "not transfered".
  if (keys < 1 || keys > kBoardMaxKeys || units < 0 || units > kBoardMaxUnits) {
    log.writeLine(platform::cformat("serial board cannot take %d units of %d keys", units, keys));
  } else {
    // The stored readback supplies the further values. Without the file the text is empty, and
    // every unit gets the default further value.
    const std::string previous =
        platform::readFile(dataFile("\\Temp\\temp.bin"), kReadbackReadBytes).value_or("");
    const BoardJobData data =
        boardJobData(job, units, keys, context_.configuration.MACHINE_NO, previous);
    // A failed copy of the data is only logged; the job is sent all the same.
    if (!platform::writeFile(dataFile("\\ToBoardData.out"), data.header + data.blocks)) {
      log.writeLine("not written:" + dataFile("\\ToBoardData.out"));
    }
    context_.clock.sleep(kBeforeExchange);
    sent = sendToBoard(keys, data.blockCount, data.header, data.blocks);
  }
  // The link's news first: the transfer's result is what the status file keeps.
  if (sent) {
    report(LinkCondition::kConnected, "Connection OK");
  } else {
    report(LinkCondition::kNotConnected, "Not connected");
  }
  {
    std::lock_guard<std::recursive_mutex> lock(log.logLock());
    // This is written after the report, so the transfer's result is the status entry Solvane
    // reads.
    log.setStatus(sent ? "successful transfered" : "not transfered");
  }
  return sent;
}

SerialBoardLink::Readback SerialBoardLink::readFromBoard(int units, int keys) {
  const platform::LoopWork work("reading the serial board's readback");
  log::ActivityLog& log = context_.log;
  Readback result;
  if (!ensureOpen()) {
    result.received = Received::kNotConnected;
    return result;
  }
  // An out-of-range request returns the result as it was first built, having sent nothing.
  if (keys < 1 || keys > kBoardMaxKeys || units < 0 || units > kBoardMaxUnits) {
    log.writeLine(platform::cformat("serial board cannot give %d units of %d keys", units, keys));
    return result;
  }
  const std::size_t record = static_cast<std::size_t>(keys) + 2;
  const std::string previous =
      platform::readFile(dataFile("\\Temp\\temp.bin"), kReadbackReadBytes).value_or("");
  std::string trace;
  failedWrites_ = 0;
  context_.clock.sleep(kBeforeExchange);

  // Bytes from the line only ever land inside the record of the unit they answer; each
  // unit's record sits at (K + 2) * u.
  std::string data;
  std::size_t dataEnd = 0;  // just past the last unit that arrived whole
  int reads = 0;
  std::size_t total = 0;
  // Each request is three bytes: the readback request byte, K, and the unit number.
  for (int unit = 0; unit < units; ++unit) {
    std::string request;
    request += static_cast<char>(kBoardReadbackRequest);
    request += static_cast<char>(static_cast<std::uint8_t>(keys));
    request += static_cast<char>(static_cast<std::uint8_t>(unit));
    writeBytes(request, trace, false);

    BoardUnitRecord unitRecord(record);
    bool noData = false;
    std::string damage;  // why the unit's answer is not whole
    for (int cycle = 0; cycle < kReadbackCycles && !unitRecord.complete() && !lineGone();
         ++cycle) {
      const std::string bytes = replyCycle(kReadbackReadBytes, trace).bytes;
      // A silent cycle uses up one of the kReadbackCycles and nothing else.
      if (bytes.empty()) continue;
      total += bytes.size();
      log.writeTrafficText(platform::cformat("Count%d:(len =%d, totallen=%d)=", ++reads,
                                             static_cast<int>(bytes.size()),
                                             static_cast<int>(total)) +
                           hexBytes(bytes));
      const BoardUnitRecord::Take taken = unitRecord.take(bytes);
      if (taken == BoardUnitRecord::Take::kNoData) {
        noData = true;
        break;
      }
      if (taken == BoardUnitRecord::Take::kTooLong) {
        damage = platform::cformat("answer too long, %d bytes for a record of %d",
                                   static_cast<int>(unitRecord.bytes().size() + bytes.size()),
                                   static_cast<int>(record));
        break;
      }
    }
    // No data means the board has no more units. The loop ends, and the units after this one are
    // neither missing nor stored.
    if (noData) break;
    if (damage.empty() && !unitRecord.complete()) {
      // For example, "3 of 6 bytes" when a 4-key unit's answer stopped halfway.
      damage = platform::cformat("%d of %d bytes", static_cast<int>(unitRecord.bytes().size()),
                                 static_cast<int>(record));
    }
    const std::size_t place = static_cast<std::size_t>(unit) * record;
    if (!damage.empty()) {
      log.writeLine(platform::cformat("unit %d readback incomplete: %s", unit, damage.c_str()));
      result.missingUnits.push_back(unit);
      if (lineGone()) {
        // A board that went away answers none of the units still to come.
        for (int later = unit + 1; later < units; ++later) result.missingUnits.push_back(later);
        break;
      }
      // What is still on its way of this answer must not be taken for the next unit's.
      trace += line_->readAvailable(kReadbackReadBytes);
      // The previous readback's record keeps the unit's further value for the next job.
      std::string keep = previous.size() >= place + record
                             ? previous.substr(place, record)
                             : std::string(record - 1, '\0') +
                                   static_cast<char>(kBoardDefaultFurtherValue);
      data += keep;
      continue;
    }
    data += unitRecord.bytes();
    // dataEnd moves only past a unit that arrived whole, so kept records after the last whole unit
    // are cut off by the resize below.
    dataEnd = place + record;
  }
  // Nothing of the units after the last one that arrived is known.
  data.resize(dataEnd);
  log.writeTrafficText(platform::cformat("jobtotallen=%d)=", static_cast<int>(total)));
  if (!platform::writeFile(dataFile("\\FromSerBoardData.out"), data)) {
    log.writeLine("not written:" + dataFile("\\FromSerBoardData.out"));
  }

  // Whatever the board still says is traced and logged, and dropped.
  for (int check = 1; check <= kTrailingChecks && !lineGone(); ++check) {
    const std::string bytes = replyCycle(kReadbackReadBytes, trace).bytes;
    log.writeTrafficText(platform::cformat("%dReceive %s:(len =%d)=", check, portName().c_str(),
                                           static_cast<int>(bytes.size())) +
                         hexBytes(bytes));
    // No pause follows the last check.
    if (check < kTrailingChecks) context_.clock.sleep(kAfterSilentCycle);
  }
  if (!platform::writeFile(dataFile("\\FromSerBoard.out"), trace)) {
    log.writeLine("not written:" + dataFile("\\FromSerBoard.out"));
  }
  if (failedWrites_ > 0) {
    log.writeLine(platform::cformat("serial port %s did not take %d bytes", portName().c_str(),
                                    failedWrites_));
  }
  const bool gone = lineGone();
  closeIfGone();
  // A line that went away before any unit arrived whole counts as not connected. With no whole
  // unit the file below is not written.
  if (gone && dataEnd == 0) result.received = Received::kNotConnected;
  if (dataEnd == 0) return result;

  // The stored readback is what readBoardReadback parses and what the next sendJob takes its
  // further values from.
  platform::makeDirectory(dataFile("//Temp"));
  if (!platform::writeFile(dataFile("//Temp//temp.BIN"), data)) {
    log.writeLine("not written:" + dataFile("//Temp//temp.BIN"));
    return result;
  }
  result.received = Received::kData;
  return result;
}

int SerialBoardLink::readBoardReadback(int units, int keys, const jobs::InkKeyJob& previewJob,
                                       jobs::InkKeyJob& readbackJob,
                                       const std::vector<int>& missingUnits) const {
  const std::optional<std::string> data =
      platform::readFile(context_.appDataPath + "//Temp//temp.bin", kReadbackReadBytes);
  if (!data || data->empty()) return 0;
  // The caller passes the units readFromBoard reported missing, so their kept records are not
  // shown as read from the board.
  return appendBoardReadback(*data, units, keys, previewJob, readbackJob, missingUnits);
}

}  // namespace kestavo::links
