// The ink-key file that hands the press's read-back keys to Solvane: a small JDF
// ink-zone profile written into Solvane's readback folder as "inkkeys.xml" (one console)
// or "inkkeys_f.xml" / "inkkeys_b.xml" (front and back console), with a copy kept in
// the log folder. The file is written as UTF-8 directly.
#ifndef KESTAVO_JOBS_INKKEY_WRITER_H_
#define KESTAVO_JOBS_INKKEY_WRITER_H_

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/configuration.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "log/transfer_history.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "xml/xml_node.h"

namespace kestavo::jobs {

// The names Solvane reads, as the callers append them to the readback folder.
inline constexpr char kInkKeysFile[] = "\\inkkeys.xml";
inline constexpr char kInkKeysFrontFile[] = "\\inkkeys_f.xml";
inline constexpr char kInkKeysBackFile[] = "\\inkkeys_b.xml";

// Colour written for a unit that has no colour of its own.
inline constexpr char kDummyColor[] = "DummyColor";

// Namespaces and preview address of the document head.
inline constexpr char kInkKeysJdfNamespace[] = "http://www.CIP4.org/JDFSchema_1_1";
inline constexpr char kInkKeysMrNamespace[] = "http://www.olvar.com/schema/mr";
inline constexpr char kInkKeysPreviewUrl[] = "http://presscontroller/K_41/jobname.png";

// Bounds on the press size the document is built for. A damaged press setting must
// not turn one ink-key file into gigabytes; no press comes near these.
inline constexpr int kMaxInkKeyFileUnits = 256;
inline constexpr int kMaxInkKeyFileKeys = 1024;

// ZoneSettingsX from a read-back key row in percent ("50,25,..."): each of the first
// `pressKeys` values as a fraction "%2.3f " (so the text ends with a blank); missing
// zones are not filled up. A row that is empty or blank gives `pressKeys` zeros
// separated by single blanks. One empty piece after a final comma is not a zone.
std::string formatKeyList(std::string_view percentList, int pressKeys);

// The text unchanged when it is valid UTF-8; otherwise its bytes read as Windows-1252
// (the code page of the consoles' Windows hosts, Latin-1 for the bytes it leaves
// undefined) and converted, so that a name from an 8-bit console file still gives a
// readable, well-formed UTF-8 document.
std::string toUtf8(std::string_view text);

// "inkkeys_f" when the lower-cased path holds "inkkeys_f", else "inkkeys_b" when it
// holds "inkkeys_b", else "inkkeys": the last part of the log copy's name.
std::string inkKeysLogStem(std::string_view path);

// What the document is built from besides the read-back record.
struct InkKeyLayout {
  int pressUnits = 4;
  int pressKeys = 16;
  int frontUnitCount = 0;
  int dualConsole = 0;
  int transferSide = -1;
  // USE_2_CARDS is "ON": units without read-back data stay without attributes.
  bool twoCards = false;
};

InkKeyLayout inkKeyLayout(const JobState& state, const config::Configuration& configuration);

// The whole JDF tree of the ink-key file for a read-back record.
std::unique_ptr<xml::XmlNode> buildInkKeysDocument(const InkKeyJob& readbackJob,
                                                   const InkKeyLayout& layout);

// The file's text: the printed document (CR LF line ends, tab indents), in UTF-8.
std::string inkKeysFileText(const InkKeyJob& readbackJob, const InkKeyLayout& layout);

// The writer's collaborators, owned by the main window.
struct InkKeyWriterContext {
  log::ActivityLog& log;
  platform::Clock& clock;
  const config::Configuration& configuration;
  const JobState& state;
  // Solvane's readback folder; the file names above are appended to it.
  std::string readbackFolder;
  // "<application data>//Log", where the copies go.
  std::string logFolder;
  // Every file it reads, writes, moves or deletes goes through here.
  platform::FileSystem* files = &platform::realFileSystem();
  // Where each saved or failed readback is recorded for the operator; may be null.
  log::TransferHistory* transfers = nullptr;
};

// Locking: the writer takes no lock of its own for the job data. Its callers (the
// command cycle, the Diskora cycle, the card link's receive handling) hold dataLock
// around the whole call, so readbackJob cannot change while the document is built and
// the saved file is complete before anyone else touches the record. Log lines take
// logLock inside ActivityLog.
class InkKeyWriter {
 public:
  // The sync delay counts from here, the program's start, until the first save.
  explicit InkKeyWriter(InkKeyWriterContext context);

  // Writes `readbackJob` as `fileName` (kInkKeysFile, kInkKeysFrontFile or
  // kInkKeysBackFile) into the readback folder and copies it into the log folder.
  // False when the RIDEZA sync delay holds the file back or the file could not be
  // written (both logged); a failed log copy does not count.
  //
  // A file that could not be written (a full disk, a folder gone) is no readback lost:
  // the status file says "not transfered" with the reason, the readback is kept as it
  // was to be written, and writePending() writes it later. A newer readback replaces a
  // kept one.
  bool writeInkKeys(const InkKeyJob& readbackJob, std::string_view fileName);

  // Whether a readback waits to be written because its file could not be.
  bool pending() const { return pending_.has_value(); }
  // Writes the readback that waits; true once it is written (or when none waits). The
  // status file's "not transfered" that its failure set is taken back then, unless
  // something else has been reported since.
  bool writePending();

  // The last file that reached Solvane: its path, the job name it carries, the local
  // time it was saved ("%Y-%m-%d %H:%M:%S") and the record it was written from, for the
  // operator page's picture of it. None before the first.
  struct Saved {
    std::string path;
    std::string jobName;
    std::string savedAt;
    InkKeyJob job;
  };
  const std::optional<Saved>& lastSaved() const { return lastSaved_; }

 private:
  bool heldBackBySyncDelay();
  // Writes the file and its log copy, or keeps the readback for later.
  bool save(const InkKeyJob& readbackJob, std::string_view fileName, const InkKeyLayout& layout);
  void recordTransfer(const InkKeyJob& readbackJob, std::string_view fileName,
                      std::string result, std::string reason);

  InkKeyWriterContext context_;
  // Monotonic, so a clock set back cannot hold ink-key files back for hours.
  std::chrono::steady_clock::time_point lastInkKeysSave_;
  std::optional<Saved> lastSaved_;
  // A readback whose file could not be written, with the layout it was to have, and the
  // error its failure put into the status file.
  struct Pending {
    InkKeyJob job;
    std::string fileName;
    InkKeyLayout layout;
    std::string reportedError;
  };
  std::optional<Pending> pending_;
};

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_INKKEY_WRITER_H_
