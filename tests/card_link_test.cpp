// The console card closes the loop with the installed program and our card simulator on
// loopback: a job reaches the card as header, name and unit frames, a synchronize
// command brings the console's values back as ink-key files, from one card or two. The
// simulator waits for each acknowledge and says when one comes that nothing waited for,
// so the readbacks also check that every package is acknowledged once. Console values
// of the simulator's own (units without numbers, no colour, the coater) check the
// readback's decoding against values that our own encoding did not make. A card that
// stops acknowledging, goes away in the middle of a job, breaks its readback off or is
// not listening leaves the program in a state that says so, and never hangs or stops it.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/tcp_socket.h"
#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A frame as the card expects it, built here from its layout.
std::string frame(int command, const std::string& data) {
  std::string bytes(6, '\xFE');
  std::string body;
  body += static_cast<char>(command);
  body += static_cast<char>(data.size() & 0xFF);
  body += static_cast<char>(data.size() >> 8);
  body += data;
  unsigned sum = 0;
  for (unsigned char byte : body) sum += byte;
  bytes += body;
  bytes += static_cast<char>(sum & 0xFF);
  bytes += static_cast<char>((sum >> 8) & 0xFF);
  return bytes;
}

std::string le16(int value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// What a card received, without the keep-alive frames that come every few seconds.
std::string withoutKeepAlives(std::string received) {
  const std::string keepAlive = frame(0xFF, "");
  for (std::size_t at = received.find(keepAlive); at != std::string::npos;
       at = received.find(keepAlive, at)) {
    received.erase(at, keepAlive.size());
  }
  return received;
}

std::string unit(int colour, int number, int ductor, std::initializer_list<int> zones) {
  std::string data{static_cast<char>(colour), static_cast<char>(number)};
  data += le16(ductor);
  for (int zone : zones) data += le16(zone);
  return frame(0x03, data);
}

// Front Cyan and back Black on a two-unit, four-key press.
constexpr const char* kTwoSidedJob =
    "<?xml version='1.0' encoding='utf-8'?>\r\n"
    "<JDF DescriptiveName=\"Two sides\" Status=\"Ready\">\r\n"
    " <ResourcePool>\r\n"
    "  <InkZoneProfile>\r\n"
    "   <InkZoneProfile Side=\"Front\">\r\n"
    "    <InkZoneProfile Separation=\"Cyan\" ZoneSettingsX=\"0.1 0.2 0 0.4 \" mr:InkSweep=\"35\"/>\r\n"
    "   </InkZoneProfile>\r\n"
    "   <InkZoneProfile Side=\"Back\">\r\n"
    "    <InkZoneProfile Separation=\"Black\" ZoneSettingsX=\"0.3 0 0 0\" mr:InkSweep=\"20\"/>\r\n"
    "   </InkZoneProfile>\r\n"
    "  </InkZoneProfile>\r\n"
    " </ResourcePool>\r\n"
    "</JDF>\r\n";

class CardLink : public RunningInstallation {
 protected:
  struct Card {
    std::unique_ptr<ProgramRunner> program;
    std::string recording;
    int port = 0;
  };

  // Starts a card simulator on a free loopback port.
  Card startCard(const std::string& name, std::vector<std::string> misbehaviour = {}) {
    Card card;
    card.recording = installation.root() + "/" + name + ".bin";
    std::vector<std::string> arguments{"--port", "0", "--record", card.recording,
                                       "--printer-adds", "5"};
    arguments.insert(arguments.end(), misbehaviour.begin(), misbehaviour.end());
    card.program = std::make_unique<ProgramRunner>(executableName(installation.programFolder() + "/card-sim"),
                                                   installation.root(),
                                                   std::map<std::string, std::string>{}, arguments);
    if (card.program->start() && card.program->waitForOutput("\n")) {
      const std::string& output = card.program->output();
      const std::size_t colon = output.find(':');
      if (output.rfind("listening on ", 0) == 0 && colon != std::string::npos) {
        card.port = std::atoi(output.c_str() + colon + 1);
      }
    }
    return card;
  }

  void startOnCards(int port, int port2 = 0) {
    std::map<std::string, std::string> settings{{"PRESS_FORMAT", "TarnCard,TarnStrip, Diskora"},
                                                {"PATH_INPUTPRESSDIR", ""},
                                                {"IP_ADDRESS", "127.0.0.1"},
                                                {"IP_PORT", std::to_string(port)}};
    if (port2 != 0) {
      settings["USE_2_CARDS"] = "ON";
      settings["IP_ADDRESS2"] = "127.0.0.1";
      settings["IP_PORT2"] = std::to_string(port2);
    }
    startProgram(settings);
  }

  void TearDown() override {
    RunningInstallation::TearDown();
    for (Card* card : {&front, &back}) {
      if (card->program) {
        card->program->askToQuit();
        card->program->waitForExit();
      }
    }
  }

  Card front, back;
};

TEST_F(CardLink, JobReachesTheCardAndSynchronizeBringsTheConsoleBack) {
  front = startCard("front");
  ASSERT_NE(front.port, 0) << front.program->errors();
  startOnCards(front.port);
  EXPECT_TRUE(program->waitForOutput("connection: Connection OK")) << program->output();

  const std::string expected = frame(0x00, "\x02\x04") + frame(0x04, le16(9) + "Demo job" + '\0') +
                               unit(0x01, 1, 3500, {1000, 2000, 0, 4000}) +
                               unit(0x00, 2, 2000, {0, 0, 0, 0}) + frame(0x07, "");
  const auto dropped = std::chrono::steady_clock::now();
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return withoutKeepAlives(Installation::readText(front.recording)) == expected;
  }, 20s))
      << logText() << front.program->output();
  const auto arrived = std::chrono::steady_clock::now();
  // Measured, not asserted: how long a job takes from the preset folder to the card.
  std::printf("job.xml to the last frame at the card: %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(arrived - dropped).count()));
  EXPECT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; },
                      10s))
      << status();
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 5s));
  // The simulator prints what it took in the traffic layout of the log.
  EXPECT_TRUE(front.program->waitForOutput("S => C (0011 B) > FE FE FE FE FE FE 07 00 00 07 00 "));
  EXPECT_NE(logText().find("S => C (0013 B) > FE FE FE FE FE FE 00 02 00 02 04 08 00 "),
            std::string::npos);

  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 20s))
      << logText() << front.program->output();
  const std::string inkKeys = Installation::readText(readback + "/inkkeys.xml");
  // The console's values: the job's keys plus the printer's 5 percent.
  EXPECT_NE(inkKeys.find("0.150 0.250 0.050 0.450"), std::string::npos) << inkKeys;
  EXPECT_NE(inkKeys.find("0.050 0.050 0.050 0.050"), std::string::npos) << inkKeys;
  const std::string log = logText();
  EXPECT_NE(log.find("send req data after synchronize"), std::string::npos);
  EXPECT_NE(log.find("found start package udtools1"), std::string::npos);
  EXPECT_NE(log.find("save inkkeys"), std::string::npos);
  // Start, two units, name and STOP: each acknowledged once.
  EXPECT_TRUE(front.program->waitForOutput("readback acknowledged: 5 packages\n", 5s))
      << front.program->output();
  EXPECT_EQ(front.program->output().find("unexpected acknowledge"), std::string::npos);
}

// Numbered units as the card has them: a unit without colour (0xFF) and the coater
// (0x1F), whose ductor is the coater value.
TEST_F(CardLink, ConsoleValuesOfTheCardComeBackAsItSentThem) {
  Installation::writeText(installation.installData() + "/config.cfg",
                          "ACTIVATE_SENDING_COATER=ON$;");
  const std::string console = installation.root() + "/console.txt";
  Installation::writeText(console,
                          "# the console as the printer left it\n"
                          "name Console job\n"
                          "unit 1 front 0x01 3600 1100 2100 100 4100\n"
                          "unit 2 front 0xFF 2100 700 0 0 300\n"
                          "unit 3 front 0x1F 250 1 1 1 1\n");
  front = startCard("front", {"--console", console});
  ASSERT_NE(front.port, 0) << front.program->errors();
  startOnCards(front.port);
  EXPECT_TRUE(program->waitForOutput("connection: Connection OK")) << program->output();

  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 20s))
      << logText() << front.program->output();
  const std::string inkKeys = Installation::readText(readback + "/inkkeys.xml");
  EXPECT_NE(inkKeys.find("0.110 0.210 0.010 0.410"), std::string::npos) << inkKeys;
  EXPECT_NE(inkKeys.find("0.070 0.000 0.000 0.030"), std::string::npos) << inkKeys;
  EXPECT_EQ(Installation::readText(installation.appData() + "/Temp/coater.txt"),
            "<COATER_VALUE>2</COATER_VALUE>");
  EXPECT_TRUE(front.program->waitForOutput("readback acknowledged: 6 packages\n", 5s))
      << front.program->output();
  const std::string card = front.program->output();
  EXPECT_EQ(card.find("unexpected acknowledge"), std::string::npos) << card;
  EXPECT_EQ(card.find("repeat request"), std::string::npos) << card;
}

// A card that counts its units itself (unit byte 0xFF) sends them in its own order; they
// are matched to the job's units by colour. The card starts this readback by itself.
TEST_F(CardLink, UnitsWithoutNumbersAreMatchedByColour) {
  const std::string console = installation.root() + "/console.txt";
  Installation::writeText(console,
                          "unit 0xFF front 0 2000 500 500 500 500\n"
                          "unit 0xFF front 1 3000 1200 1300 1400 1500\n");
  front = startCard("front", {"--console", console, "--readback-after", "1500"});
  ASSERT_NE(front.port, 0) << front.program->errors();
  startOnCards(front.port);

  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 20s))
      << logText() << front.program->output();
  const std::string inkKeys = Installation::readText(readback + "/inkkeys.xml");
  const std::size_t cyan = inkKeys.find("0.120 0.130 0.140 0.150");
  const std::size_t black = inkKeys.find("0.050 0.050 0.050 0.050");
  ASSERT_NE(cyan, std::string::npos) << inkKeys;
  ASSERT_NE(black, std::string::npos) << inkKeys;
  // The demo job prints Cyan on its first unit and Black on its second.
  EXPECT_LT(cyan, black) << inkKeys;
  EXPECT_EQ(front.program->output().find("unexpected acknowledge"), std::string::npos);
}

TEST_F(CardLink, SplitFramesAndWrongSumsStillBringTheReadback) {
  front = startCard("front", {"--split", "--wrong-sums", "1"});
  ASSERT_NE(front.port, 0) << front.program->errors();
  startOnCards(front.port);
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; },
                      20s))
      << logText();
  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 30s))
      << logText() << front.program->output();
  EXPECT_NE(Installation::readText(readback + "/inkkeys.xml").find("0.150 0.250 0.050 0.450"),
            std::string::npos);
  // The first readback's wrong sums were answered with a request to repeat, and the card
  // sent the package that was missing, not the whole readback again.
  EXPECT_NE(logText().find("S => C (0012 B) > FE FE FE FE FE FE 66 01 00 69 D0 00 "),
            std::string::npos);
  const std::string card = front.program->output();
  EXPECT_NE(card.find("repeat request: sending the package again"), std::string::npos) << card;
  EXPECT_EQ(card.find("repeat request with nothing to repeat"), std::string::npos) << card;
  EXPECT_EQ(card.find("unexpected acknowledge"), std::string::npos) << card;
  EXPECT_EQ(occurrences(card, "S <= C (0011 B) > FE FE FE FE FE FE 00 00 00 00 00 "), 1u)
      << "one start package: " << card;
}

TEST_F(CardLink, TwoCardsGiveTheFrontAndTheBackInkKeys) {
  Installation::writeText(installation.installData() + "/currentjob/currentjob.xml", kTwoSidedJob);
  Installation::writeText(installation.installData() + "/currentjob/currentkeys.xml", kTwoSidedJob);
  front = startCard("front", {"--together"});
  back = startCard("back");
  ASSERT_NE(front.port, 0);
  ASSERT_NE(back.port, 0);
  startOnCards(front.port, back.port);

  Installation::writeText(preset + "/job.xml", kTwoSidedJob);
  ASSERT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 30s)) << logText();
  EXPECT_NE(Installation::readText(front.recording).find(unit(0x01, 1, 3500, {1000, 2000, 0, 4000})),
            std::string::npos);
  EXPECT_NE(Installation::readText(back.recording).find(unit(0x00, 2, 2000, {3000, 0, 0, 0})),
            std::string::npos);

  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] {
    return fs::exists(readback + "/inkkeys_f.xml") && fs::exists(readback + "/inkkeys_b.xml");
  }, 30s)) << logText();
  EXPECT_NE(Installation::readText(readback + "/inkkeys_f.xml").find("0.150 0.250 0.050 0.450"),
            std::string::npos);
  EXPECT_NE(Installation::readText(readback + "/inkkeys_b.xml").find("0.350 0.050 0.050 0.050"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml"));
}

TEST_F(CardLink, CardThatStopsAcknowledgingIsRetriedWhileTheProgramKeepsRunning) {
  front = startCard("front", {"--stop-ack-after", "1"});
  ASSERT_NE(front.port, 0);
  startOnCards(front.port);
  // Three reconnects, each after a keep-alive that went unanswered three times; the
  // fourth failure in a row gives the link up for lost, once, and it is tried again.
  ASSERT_TRUE(waitFor([&] { return logText().find("card link lost, trying again") != std::string::npos; },
                      90s))
      << program->output() << logText();
  EXPECT_EQ(occurrences(logText(), "DisConnect from Card 127.0.0.1"), 4u) << logText();
  EXPECT_NE(status().find("not connected"), std::string::npos) << status();
  const std::size_t connects = occurrences(front.program->output(), "\nconnected\n");
  EXPECT_TRUE(waitFor([&] { return occurrences(front.program->output(), "\nconnected\n") > connects; },
                      20s))
      << "the retry 5 s later connects again: " << front.program->output();
  EXPECT_EQ(occurrences(logText(), "card link lost"), 1u) << logText();
  EXPECT_EQ(program->output().find("state: Stopped"), std::string::npos) << program->output();
}

// The card goes away in the middle of a job and comes back on its port a few seconds
// later: the job that was kept reaches it without anybody pressing Start.
TEST_F(CardLink, JobKeptWhenTheCardWentAwayReachesItWhenItIsBack) {
  front = startCard("front", {"--ack-delay", "300"});
  ASSERT_NE(front.port, 0) << front.program->errors();
  const int port = front.port;
  startOnCards(port);
  ASSERT_TRUE(program->waitForOutput("connection: Connection OK")) << program->output();

  Installation::writeText(preset + "/job.xml", kDemoJob);
  // The header is in, the name and the units are not.
  ASSERT_TRUE(front.program->waitForOutput("S => C (0013 B) > FE FE FE FE FE FE 00 02 00 02 04"))
      << front.program->output();
  front.program->kill();
  front.program->waitForExit();
  ASSERT_TRUE(waitFor([&] { return logText().find("job kept, not transfered:") != std::string::npos; },
                      20s))
      << logText();
  EXPECT_TRUE(fs::exists(preset + "/job.xml"));

  front = startCard("front-again", {"--port", std::to_string(port)});
  ASSERT_EQ(front.port, port) << front.program->errors();
  const std::string expected = frame(0x00, "\x02\x04") + frame(0x04, le16(9) + "Demo job" + '\0') +
                               unit(0x01, 1, 3500, {1000, 2000, 0, 4000}) +
                               unit(0x00, 2, 2000, {0, 0, 0, 0}) + frame(0x07, "");
  // As soon as the card answers again (its retry, a keep-alive), not after the rest of
  // the job's own retry pause (a minute by then).
  ASSERT_TRUE(waitFor([&] { return withoutKeepAlives(Installation::readText(front.recording)) == expected; },
                      20s))
      << logText() << front.program->output();
  EXPECT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; }, 10s))
      << status();
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 10s));
  EXPECT_NE(program->output().find("state: Running"), std::string::npos) << program->output();
  EXPECT_EQ(program->output().find("state: Stopped"), std::string::npos) << program->output();
}

// A card that breaks its readback off after the first unit: Solvane gets no ink-key file
// with zeros for the units that did not come; the log and the status file say which.
TEST_F(CardLink, ReadbackBrokenOffByTheCardIsReportedAndNotPublished) {
  const std::string console = installation.root() + "/console.txt";
  Installation::writeText(console,
                          "unit 1 front 0x01 3600 1100 2100 100 4100\n"
                          "unit 2 front 0x00 2100 700 0 0 300\n");
  front = startCard("front", {"--console", console, "--readback-close-after", "2"});
  ASSERT_NE(front.port, 0) << front.program->errors();
  startOnCards(front.port);
  ASSERT_TRUE(program->waitForOutput("connection: Connection OK")) << program->output();

  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return logText().find("readback incomplete: unit 2 missing") != std::string::npos; },
                      30s))
      << logText() << front.program->output();
  EXPECT_NE(front.program->output().find("closing the connection after 2 readback packages"),
            std::string::npos);
  // The status file said so too; by now the card's reconnect may have said "connected".
  EXPECT_EQ(status().find("successful transfered"), std::string::npos) << status();
  // Kept for one more try, which breaks off again (or finds the card gone): then it goes.
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 40s)) << logText();
  EXPECT_NE(logText().find("synchronize kept for one more readback"), std::string::npos) << logText();
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml"));
}

// A card that answers synchronize with a flood of unit frames every 100 ms, never
// ending its readback, holds the program no longer than a readback can be long; the
// program goes on with its commands.
TEST_F(CardLink, CardFloodingAfterTheReadbackRequestDoesNotHoldTheProgram) {
  front = startCard("front", {"--flood-after-readback", "100"});
  ASSERT_NE(front.port, 0) << front.program->errors();
  startOnCards(front.port);
  ASSERT_TRUE(program->waitForOutput("connection: Connection OK")) << program->output();

  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  EXPECT_TRUE(waitFor([&] { return logText().find("card readback stopped after") != std::string::npos; },
                      20s))
      << logText() << front.program->output();
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 20s)) << logText();
  EXPECT_NE(front.program->output().find("flooding after the readback request"), std::string::npos);
}

TEST_F(CardLink, CardNotListeningIsConnectionFailed) {
  int port = 0;
  {
    platform::TcpListener closed;
    ASSERT_TRUE(closed.listen("127.0.0.1", 0));
    port = closed.port();
  }
  startOnCards(port);
  EXPECT_TRUE(program->waitForOutput("connection: Connection failed")) << program->output();
  EXPECT_NE(status().find("not connected"), std::string::npos) << status();
  ASSERT_TRUE(waitFor([&] { return logText().find("Couldn't connect to Card 127.0.0.1") !=
                                   std::string::npos; }, 5s));

  // A synchronize without a card says so, and the program goes on.
  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 10s));
  EXPECT_TRUE(waitFor([&] { return logText().find("start request with error") != std::string::npos; },
                      10s))
      << logText();
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml"));
}

}  // namespace
}  // namespace kestavo::tests
