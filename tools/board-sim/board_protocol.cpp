/*
 * Simulates the board's side of a byte protocol, one received byte at a time: receive steps a
 * small state machine through headers, data blocks and requests, and returns the bytes to send
 * back, empty for none. Checked blocks wait in pending_ and reach console_, which requests read,
 * only when the byte 0x04 arrives; a new header drops them. The misbehaviour settings change
 * stored values, refusals and replies.
 */
#include "board_protocol.h"

#include <algorithm>
#include <cstdio>

namespace board_sim {

namespace {

std::string hex(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

std::string BoardProtocol::answer(std::string bytes) {
  if (misbehaviour_.garbage) return std::string("\x15\x3F\xA5", 3);
  return bytes;
}

std::string BoardProtocol::acknowledge() {
  if (misbehaviour_.neverAcknowledge) return {};
  return answer(std::string(1, '\x05'));
}

std::string BoardProtocol::receive(std::uint8_t byte) {
  switch (state_) {
    case State::kIdle:
      switch (byte) {
        case 0x05:
          state_ = State::kHeader;
          message_.clear();
          return {};
        case 0x01:
          state_ = State::kBlockLength;
          message_.clear();
          return {};
        // Commits every pending unit to console_, replacing earlier values of the same unit, and
        // acknowledges even when nothing was pending.
        case 0x04: {
          for (auto& [unit, values] : pending_) console_[unit] = values;
          report_("end of transmission: " + std::to_string(pending_.size()) + " units stored");
          pending_.clear();
          return acknowledge();
        }
        case 0x02:
          state_ = State::kRequestKeys;
          return {};
        default:
          report_("unexpected byte " + hex(byte));
          return {};
      }
    // Collects four bytes after 0x05; the fourth ends the header, reported as the machine, and
    // starts a new transmission with no pending units and the block count at zero.
    case State::kHeader:
      message_ += static_cast<char>(byte);
      if (message_.size() < 4) return {};
      state_ = State::kIdle;
      pending_.clear();
      blocksSeen_ = 0;
      report_("enquiry, machine " + message_);
      return acknowledge();
    case State::kBlockLength:
      // K + 3 data bytes and the check byte follow.
      blockLength_ = static_cast<std::size_t>(byte) + 1;
      // blockLength_ counts the bytes after the length byte: a length of 5 means 6 bytes, unit,
      // two keys, ductor, further value and check. Below 3 the block is dropped.
      if (byte < 3) {
        report_("block length " + hex(byte) + " too short");
        state_ = State::kIdle;
        return {};
      }
      state_ = State::kBlock;
      return {};
    case State::kBlock:
      message_ += static_cast<char>(byte);
      if (message_.size() < blockLength_) return {};
      state_ = State::kIdle;
      return finishBlock();
    case State::kRequestKeys:
      requestKeys_ = byte;
      state_ = State::kRequestUnit;
      return {};
    case State::kRequestUnit:
      state_ = State::kIdle;
      return answerRequest(requestKeys_, byte);
  }
  return {};
}

std::string BoardProtocol::finishBlock() {
  // The check byte is the low 8 bits of the sum of all bytes before it, unit included: unit 1 with
  // 10, 20, 30 sums to 61 and needs 0x3D.
  const int unit = static_cast<std::uint8_t>(message_[0]);
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < message_.size(); ++i) sum += static_cast<std::uint8_t>(message_[i]);
  const auto check = static_cast<std::uint8_t>(message_.back());
  // Counted before the check, so refuseBlocks 2 refuses the first two blocks after a header
  // whether or not their check bytes were right.
  ++blocksSeen_;
  if ((sum & 0xFF) != check) {
    report_("unit " + std::to_string(unit) + ": check byte " + hex(check) + ", expected " +
            hex(static_cast<std::uint8_t>(sum)) + ": refused");
    return {};
  }
  if (blocksSeen_ <= misbehaviour_.refuseBlocks) {
    report_("unit " + std::to_string(unit) + ": refused on request");
    return {};
  }
  // Keys, ductor and further value: what a readback gives back.
  std::string values = message_.substr(1, message_.size() - 2);
  // Every key shifts by printerAdds, held within 0 to 100; the last two bytes, ductor and further
  // value, stay as sent.
  for (std::size_t key = 0; key + 2 < values.size(); ++key) {
    const int adjusted =
        std::clamp(static_cast<std::uint8_t>(values[key]) + misbehaviour_.printerAdds, 0, 100);
    values[key] = static_cast<char>(adjusted);
  }
  pending_[unit] = values;
  report_("unit " + std::to_string(unit) + ": " + std::to_string(values.size() - 2) +
          " keys, ductor " + std::to_string(static_cast<std::uint8_t>(values[values.size() - 2])));
  return acknowledge();
}

std::string BoardProtocol::answerRequest(int keys, int unit) {
  const auto found = console_.find(unit);
  // A unit is answered only when what was stored for it is exactly keys + 2 bytes; otherwise the
  // answer is the single byte 0xFF.
  if (found == console_.end() || found->second.size() != static_cast<std::size_t>(keys) + 2) {
    report_("request unit " + std::to_string(unit) + " of " + std::to_string(keys) +
            " keys: no data");
    return answer(std::string(1, '\xFF'));
  }
  report_("request unit " + std::to_string(unit) + " of " + std::to_string(keys) + " keys");
  std::string values = found->second;
  // silentAfterBytes cuts the answer first, and shortUnit then drops one more byte from what is
  // left.
  if (misbehaviour_.silentAfterBytes >= 0 &&
      values.size() > static_cast<std::size_t>(misbehaviour_.silentAfterBytes)) {
    values.resize(static_cast<std::size_t>(misbehaviour_.silentAfterBytes));
  }
  if (unit == misbehaviour_.shortUnit && !values.empty()) {
    report_("request unit " + std::to_string(unit) + ": answer cut short on request");
    values.pop_back();
  }
  return answer(values);
}

// Drops a half-received message and returns to idle; pending units and console_ stay.
void BoardProtocol::resetPartialMessage() {
  if (state_ == State::kIdle) return;
  report_("message broken off, forgotten");
  state_ = State::kIdle;
  message_.clear();
}

}  // namespace board_sim
