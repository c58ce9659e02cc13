// The deliveries a send may need besides a console file in the transfer folder: the FTP
// server, the console cards and the serial board. The links implement them; a null
// pointer means the link is not available in this run, and a send that needs it is
// logged and counts as not sent.
#ifndef KESTAVO_CYCLE_PRESS_DELIVERIES_H_
#define KESTAVO_CYCLE_PRESS_DELIVERIES_H_

#include <string>
#include <vector>

#include "jobs/inkkey_job.h"

namespace kestavo::cycle {

class FtpDelivery {
 public:
  virtual ~FtpDelivery() = default;
  virtual bool isOpen() const = 0;
  // The job command itself: `folder` and `fileName` are the command's path split at its
  // last separator.
  virtual bool uploadJob(const std::string& folder, const std::string& fileName) = 0;
  // Any other file, under `remoteName` in the configured remote folder.
  virtual bool putFile(const std::string& localPath, const std::string& remoteName) = 0;
};

// What decides which side of a job goes to which console card.
struct CardSendFacts {
  bool useTwoCards = false;  // USE_2_CARDS "ON"
  bool twoSided = false;
  bool transferFront = false;
  bool transferBack = false;
  int pressUnits = 0;
  // The job's units on its front and on its back side.
  int frontUnits = 0;
  int backUnits = 0;
  // The command was "job.xml" (not "job_f.xml", "job_b.xml" or "newinkkeys.xml").
  bool jobCommand = true;
  // The command was a front console's ("job.xml", "job_f.xml"), not "job_b.xml".
  bool frontCommand = true;
};

// One send of job data to one card. `side`, `units` and `splitSides` are the card
// packages' own arguments; only `card` and `pauseBefore` matter here.
struct CardSend {
  int card = 0;  // 0 the first card, 1 the second
  int side = 0;  // 0 the first side (front), 1 the second
  int units = 0;
  // One side of a job whose sides go out one after the other.
  bool splitSides = false;
  // The card is still taking the send before this one: wait before sending.
  bool pauseBefore = false;
};

class CardDelivery {
 public:
  virtual ~CardDelivery() = default;
  // The sends, in order, that deliver the job for these facts.
  virtual std::vector<CardSend> planJobSends(const CardSendFacts& facts) const = 0;
  virtual bool sendJob(const jobs::InkKeyJob& sendJob, const CardSend& send) = 0;
};

class SerialBoardDelivery {
 public:
  virtual ~SerialBoardDelivery() = default;
  virtual bool sendJob(const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys) = 0;
};

struct PressDeliveries {
  FtpDelivery* ftp = nullptr;
  CardDelivery* card = nullptr;
  SerialBoardDelivery* serialBoard = nullptr;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_PRESS_DELIVERIES_H_
