/*
 * Generates the three XML documents the XML benchmarks parse and print, with no input and no I/O.
 * makeZoneSettingsJob concatenates strings directly, giving a job dominated by long ZoneSettingsX
 * values followed by deeply nested elements. makeWorkflowJob and makeWorkflowMessages instead
 * stream elements through one Writer, taking every varying value from a seeded Random that an Ids
 * generator also draws from. Because all draws come from that one sequence, the order of calls
 * fixes the text: adding, removing or reordering a draw anywhere changes everything written after
 * it.
 */
#include "xml_bench_documents.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kestavo::bench {

namespace {

// --- the zone-settings job -----------------------------------------------------------

constexpr int kSides = 2;
// Counts for the zone-settings job: sheets × sides × separations gives 48 × 2 × 24 = 2304 leaf
// profiles of 128 zones each.
constexpr int kSeparations = 24;
constexpr int kZones = 128;
constexpr int kSheets = 48;
// Then 200 lines of 40 nested elements each, exercising deep nesting rather than long values.
constexpr int kNestedChains = 200;
constexpr int kNestingDepth = 40;

// writePartitions marks the first four as Process and the rest as Spot; the messages use only the
// first four.
const char* const kColours[] = {"Cyan", "Magenta", "Yellow", "Black", "Pantone 485 C", "Varnish"};

// Builds zones space-separated values from 0.0000 to 0.9999 from a multiplicative hash of seed and
// zone, computed in unsigned arithmetic that wraps before the % 10000; seed 0, zone 1 gives 40503
// % 10000 = 503, printed 0.0503. Only the first value lacks the leading space.
std::string zoneSettings(int seed, int zones) {
  std::string numbers;
  // 16 bytes hold the longest entry, " 0.9999", plus its terminator.
  char buffer[16];
  for (int zone = 0; zone < zones; ++zone) {
    unsigned value = (static_cast<unsigned>(seed) * 2654435761u + zone * 40503u) % 10000u;
    std::snprintf(buffer, sizeof buffer, zone == 0 ? "0.%04u" : " 0.%04u", value);
    numbers += buffer;
  }
  return numbers;
}

// --- the workflow documents -----------------------------------------------------------

// A small deterministic generator, so the documents never change between runs.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint32_t next() {
    // A 64-bit linear congruential step that wraps modulo 2^64; the result is the top 31 bits of
    // the state, so next() is always below 2^31.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // limit must be positive, since 0 would divide by zero; below(15) returns 0 to 14.
  int below(int limit) { return static_cast<int>(next() % static_cast<std::uint32_t>(limit)); }

 private:
  std::uint64_t state_;
};

// Generated IDs as workflow systems make them: a prefix, a date, a hex part and a counter.
class Ids {
 public:
  explicit Ids(Random& random) : random_(random) {}
  // Each ID consumes two Random draws, so making IDs shifts every later random value; the counter
  // is shared by all prefixes, so one Ids object never repeats an ID.
  std::string next(const char* prefix) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s_20261213_%08x%08x_%06d", prefix, random_.next(),
                  random_.next(), ++counter_);
    return buffer;
  }

 private:
  Random& random_;
  int counter_ = 0;
};

// Appends markup to text without escaping anything: names and values go in as given, so callers
// pass already-escaped text such as &amp;. open leaves the tag unterminated, so every open must be
// followed by its attributes and then endEmpty or endOpen, and each endOpen by a close of the same
// name.
class Writer {
 public:
  std::string text;

  void open(int depth, const char* name) {
    indent(depth);
    text += '<';
    text += name;
  }
  void attribute(const char* name, const std::string& value) {
    text += ' ';
    text += name;
    text += "=\"";
    text += value;
    text += '"';
  }
  void endEmpty() { text += "/>\n"; }
  void endOpen() { text += ">\n"; }
  void close(int depth, const char* name) {
    indent(depth);
    text += "</";
    text += name;
    text += ">\n";
  }
  void comment(int depth, const std::string& body) {
    indent(depth);
    text += "<!-- " + body + " -->\n";
  }
  void element(int depth, const char* name, const std::string& value) {
    indent(depth);
    text += '<';
    text += name;
    text += '>';
    text += value;
    text += "</";
    text += name;
    text += ">\n";
  }

 private:
  // One space per depth level.
  void indent(int depth) { text.append(static_cast<std::size_t>(depth), ' '); }
};

const char* const kStatuses[] = {"Available", "Unavailable", "Draft", "InUse", "Incomplete"};
// Pairs of element name and Class value, indexed by i % 10 in both writeResources and writeLinks.
const char* const kResourceKinds[][2] = {
    {"Media", "Consumable"},      {"Component", "Quantity"},     {"ExposedMedia", "Handling"},
    {"RunList", "Parameter"},     {"Layout", "Parameter"},       {"NodeInfo", "Parameter"},
    {"ColorantControl", "Parameter"}, {"ConventionalPrintingParams", "Parameter"},
    {"Ink", "Consumable"},        {"InkZoneProfile", "Parameter"}};

std::string number(int value) { return std::to_string(value); }

// Yields a whole part below whole and three fraction digits, e.g. "42.007"; whole must be
// positive.
std::string decimal(Random& random, int whole) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d.%03d", random.below(whole), random.below(1000));
  return buffer;
}

// A long descriptive value, as comments and notes of operators come.
std::string longNote(Random& random) {
  // Fifteen entries to match random.below(15); "&amp;" is stored escaped because Writer inserts
  // text unchanged.
  static const char* const kWords[] = {"plate", "proof", "customer", "approved", "colour",
                                       "match", "stock", "coated", "second", "run",
                                       "reorder", "&amp;", "check", "register", "density"};
  std::string note;
  // Between 150 and 299 words per note.
  int words = 150 + random.below(150);
  for (int i = 0; i < words; ++i) {
    if (i) note += ' ';
    note += kWords[random.below(15)];
  }
  return note;
}

void writeAudits(Writer& w, int depth, Ids& ids, Random& random) {
  w.open(depth, "AuditPool");
  w.endOpen();
  static const char* const kAudits[] = {"Created", "Modified", "PhaseTime", "ResourceAudit"};
  // Twelve empty audit elements cycling through the four names; those with i % 4 == 2, the
  // PhaseTime ones, get four more status attributes.
  for (int i = 0; i < 12; ++i) {
    const char* audit = kAudits[i % 4];
    w.open(depth + 1, audit);
    w.attribute("ID", ids.next("Audit"));
    w.attribute("AgentName", "Prepress Workflow Server");
    w.attribute("AgentVersion", "12.4.1 build " + number(random.below(9000) + 1000));
    w.attribute("TimeStamp", "2026-12-13T0" + number(random.below(10)) + ":1" +
                                 number(random.below(10)) + ":00+01:00");
    w.attribute("Author", "operator" + number(random.below(40)));
    if (i % 4 == 2) {
      w.attribute("Status", "InProgress");
      w.attribute("StatusDetails", "Waiting for plates");
      w.attribute("Start", "2026-12-13T08:00:00+01:00");
      w.attribute("End", "2026-12-13T08:42:17+01:00");
    }
    w.endEmpty();
  }
  w.close(depth, "AuditPool");
}

// Partitions by sheet, side and separation, the way presses receive ink-zone data.
void writePartitions(Writer& w, int depth, Ids& ids, Random& random, const char* resource,
                     int sheets, bool zones) {
  // Three levels of elements all named resource: one per sheet, two sides under it, and six empty
  // separation leaves under each side, so 12 leaves per sheet.
  for (int sheet = 0; sheet < sheets; ++sheet) {
    w.open(depth, resource);
    w.attribute("SheetName", "Sheet_" + number(sheet + 1));
    w.attribute("ID", ids.next("Part"));
    w.attribute("Status", kStatuses[random.below(5)]);
    w.endOpen();
    for (int side = 0; side < 2; ++side) {
      w.open(depth + 1, resource);
      w.attribute("Side", side == 0 ? "Front" : "Back");
      w.attribute("DescriptiveName", side == 0 ? "Front side" : "Back side");
      w.endOpen();
      for (int separation = 0; separation < 6; ++separation) {
        w.open(depth + 2, resource);
        w.attribute("Separation", kColours[separation]);
        w.attribute("ID", ids.next("Sep"));
        w.attribute("Locked", random.below(2) ? "true" : "false");
        w.attribute("Coverage", decimal(random, 100));
        w.attribute("Density", decimal(random, 3));
        w.attribute("InkType", separation < 4 ? "Process" : "Spot");
        w.attribute("Brand", "InkCo");
        // Only when zones is set do the leaves carry a 16-zone list.
        if (zones) w.attribute("ZoneSettingsX", zoneSettings(random.below(100000), 16));
        w.endEmpty();
      }
      w.close(depth + 1, resource);
    }
    w.close(depth, resource);
  }
}

// Fills linkedIds[0..count) with the IDs given to the resources so writeLinks can reference them;
// the array must hold count entries.
void writeResources(Writer& w, int depth, Ids& ids, Random& random, int count,
                    std::string* linkedIds) {
  w.open(depth, "ResourcePool");
  w.endOpen();
  for (int i = 0; i < count; ++i) {
    const char* kind = kResourceKinds[i % 10][0];
    if (i % 7 == 0) w.comment(depth + 1, "resource " + number(i) + " from the imposition step");
    linkedIds[i] = ids.next(kind);
    w.open(depth + 1, kind);
    w.attribute("Class", kResourceKinds[i % 10][1]);
    w.attribute("ID", linkedIds[i]);
    w.attribute("Status", kStatuses[random.below(5)]);
    w.attribute("xsi:type", std::string(kind) + "_r");
    w.attribute("DescriptiveName", std::string(kind) + " for job part " + number(i));
    w.attribute("SpawnIDs", ids.next("Spawn"));
    w.attribute("Locked", "false");
    // Kinds 6 and 9 are partitioned, and only kind 9 gets zone settings in its partitions; a
    // partitioned resource never gets the long Comment, even when i % 11 == 0, e.g. i = 66.
    bool partitioned = i % 10 == 9 || i % 10 == 6;
    if (partitioned) w.attribute("PartIDKeys", "SheetName Side Separation");
    if (i % 3 == 0) {
      w.attribute("Dimension", decimal(random, 1000) + " " + decimal(random, 1000));
      w.attribute("Weight", number(60 + random.below(300)));
      w.attribute("Thickness", number(50 + random.below(250)));
      w.attribute("MediaType", "Paper");
      w.attribute("Grade", number(1 + random.below(5)));
    }
    if (partitioned) {
      w.endOpen();
      // Between 2 and 5 sheets per partitioned resource.
      writePartitions(w, depth + 2, ids, random, kind, 2 + random.below(4), i % 10 == 9);
      w.close(depth + 1, kind);
    } else if (i % 11 == 0) {
      w.endOpen();
      w.element(depth + 2, "Comment", longNote(random));
      w.close(depth + 1, kind);
    } else {
      w.endEmpty();
    }
  }
  w.close(depth, "ResourcePool");
}

// Walks the same count and the same i % 10 kinds as writeResources, so each link's element name
// matches the kind of the resource whose ID it references.
void writeLinks(Writer& w, int depth, Random& random, int count, const std::string* linkedIds) {
  w.open(depth, "ResourceLinkPool");
  w.endOpen();
  for (int i = 0; i < count; ++i) {
    std::string link = std::string(kResourceKinds[i % 10][0]) + "Link";
    w.open(depth + 1, link.c_str());
    w.attribute("rRef", linkedIds[i]);
    w.attribute("Usage", random.below(2) ? "Input" : "Output");
    w.attribute("CombinedProcessIndex", number(random.below(4)));
    w.attribute("ProcessUsage", "Document");
    // Every fourth link holds three Part children; the rest are empty.
    if (i % 4 == 0) {
      w.endOpen();
      for (int part = 0; part < 3; ++part) {
        w.open(depth + 2, "Part");
        w.attribute("SheetName", "Sheet_" + number(part + 1));
        w.attribute("Side", part % 2 ? "Back" : "Front");
        w.attribute("Separation", kColours[random.below(6)]);
        w.endEmpty();
      }
      w.close(depth + 1, link.c_str());
    } else {
      w.endEmpty();
    }
  }
  w.close(depth, "ResourceLinkPool");
}

// One JDF node with its audits, 60 resources and their 60 links, then possibly a child node nested
// inside it.
void writeProcess(Writer& w, int depth, Ids& ids, Random& random, int level) {
  static const char* const kTypes[] = {"ConventionalPrinting", "Imposition", "Cutting",
                                       "Folding", "ProcessGroup"};
  w.open(depth, "JDF");
  w.attribute("ID", ids.next("Node"));
  w.attribute("Type", kTypes[level % 5]);
  // Of the levels 0 to 8 that makeWorkflowJob reaches, only level 4 is a ProcessGroup, the one
  // node given a Types list.
  if (level % 5 == 4) w.attribute("Types", "Imposition ConventionalPrinting Cutting Folding");
  w.attribute("JobPartID", ids.next("JobPart"));
  w.attribute("Status", "Waiting");
  w.attribute("Activation", "Active");
  w.attribute("DescriptiveName", "Process step " + number(level));
  w.attribute("xsi:type", std::string(kTypes[level % 5]));
  w.attribute("Category", "FinalImaging");
  w.endOpen();
  writeAudits(w, depth + 1, ids, random);
  constexpr int kResources = 60;
  // Each nesting level has its own array, since the child node writes its own resources.
  std::string linkedIds[kResources];
  writeResources(w, depth + 1, ids, random, kResources, linkedIds);
  writeLinks(w, depth + 1, random, kResources, linkedIds);
  // Recursion stops at a level with level % 3 == 2, so a start of 0 yields nested levels 0, 1 and
  // 2, and a start of 3 yields 3, 4 and 5.
  if (level % 3 < 2) writeProcess(w, depth + 1, ids, random, level + 1);
  w.close(depth, "JDF");
}

}  // namespace

std::string makeZoneSettingsJob() {
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<JDF ID=\"n0001\" Type=\"ConventionalPrinting\" JobID=\"4711\" Status=\"Waiting\" "
      "Version=\"1.3\" xmlns=\"http://www.CIP4.org/JDFSchema_1_1\">\n"
      "<!-- generated job for benchmarks -->\n<ResourcePool>\n"
      "<InkZoneProfile Class=\"Parameter\" ID=\"IZP_0001\" ZoneWidth=\"32.5\" "
      "ZoneHeight=\"20\" PartIDKeys=\"SheetName Side Separation\" Status=\"Available\">\n";
  int seed = 0;
  // Each separation takes the next seed, so all 2304 zone lists get distinct seeds.
  for (int sheet = 0; sheet < kSheets; ++sheet) {
    doc += " <InkZoneProfile SheetName=\"Sheet " + std::to_string(sheet + 1) + "\">\n";
    for (int side = 0; side < kSides; ++side) {
      doc +=
          side == 0 ? "  <InkZoneProfile Side=\"Front\">\n" : "  <InkZoneProfile Side=\"Back\">\n";
      for (int separation = 0; separation < kSeparations; ++separation) {
        doc += "   <InkZoneProfile Separation=\"";
        // Separation names repeat the six colours and add the index, e.g. "Cyan 6", so all 24
        // names under a side differ.
        doc += kColours[separation % 6];
        doc += ' ';
        doc += std::to_string(separation);
        doc += "\" ZoneSettingsX=\"" + zoneSettings(seed++, kZones) + "\"/>\n";
      }
      doc += "  </InkZoneProfile>\n";
    }
    doc += " </InkZoneProfile>\n";
  }
  doc += "</InkZoneProfile>\n<ConventionalPrintingParams Class=\"Parameter\" ID=\"CPP\">\n";
  for (int chain = 0; chain < kNestedChains; ++chain) {
    // Opens 40 PrintCondition elements on one line, each with an entity-laden Note, then closes
    // all 40 after one text node.
    for (int level = 0; level < kNestingDepth; ++level) {
      doc += "<PrintCondition PartLevel=\"" + std::to_string(level) +
             "\" Note=\"A &amp; B &lt;level&gt;\">";
    }
    doc += "ink &amp; water";
    for (int level = 0; level < kNestingDepth; ++level) doc += "</PrintCondition>";
    doc += '\n';
  }
  doc += "</ConventionalPrintingParams>\n</ResourcePool>\n</JDF>\n";
  return doc;
}

std::string makeWorkflowJob() {
  // The Ids generator shares this Random, so the draw order of the whole function fixes the
  // output.
  Random random(20261213);
  Ids ids(random);
  Writer w;
  w.text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Job ticket written by the prepress workflow -->\n";
  w.open(0, "JDF");
  w.attribute("xmlns", "http://www.CIP4.org/JDFSchema_1_1");
  w.attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  w.attribute("ID", ids.next("Root"));
  w.attribute("JobID", "4711-2026-0815");
  w.attribute("Type", "Product");
  w.attribute("Status", "Waiting");
  w.attribute("Version", "1.4");
  w.attribute("MaxVersion", "1.4");
  w.attribute("ICSVersions", "Base_L2-1.4 JMF_L2-1.4 MIS_L1-1.4 Conv_Print_L1-1.4");
  w.attribute("DescriptiveName", "Brochure A4 32pp 4/4 &amp; spot varnish");
  w.endOpen();
  writeAudits(w, 1, ids, random);
  // Products start at levels 0, 3 and 6, giving three chains of three nested nodes that cover
  // levels 0 to 8.
  for (int product = 0; product < 3; ++product) writeProcess(w, 1, ids, random, product * 3);
  w.close(0, "JDF");
  return w.text;
}

std::string makeWorkflowMessages() {
  Random random(815);
  Ids ids(random);
  Writer w;
  w.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  w.open(0, "JMF");
  w.attribute("xmlns", "http://www.CIP4.org/JDFSchema_1_1");
  w.attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  w.attribute("SenderID", "PressController-07");
  w.attribute("TimeStamp", "2026-12-13T08:15:00+01:00");
  w.attribute("Version", "1.4");
  w.endOpen();
  // 900 messages: those with i % 3 != 2 are 600 Signals and the other 300 are Responses; a comment
  // opens each batch of 25, 36 comments in all.
  for (int i = 0; i < 900; ++i) {
    if (i % 25 == 0) w.comment(1, "signal batch " + number(i / 25));
    bool status = i % 3 != 2;
    const char* kind = status ? "Signal" : "Response";
    w.open(1, kind);
    w.attribute("ID", ids.next("Msg"));
    w.attribute("Type", status ? "Status" : "Resource");
    w.attribute("xsi:type", status ? "SignalStatus" : "ResponseResource");
    w.attribute("refID", ids.next("Query"));
    w.attribute("TimeStamp", "2026-12-13T08:" + number(10 + random.below(50)) + ":" +
                                 number(10 + random.below(50)) + "+01:00");
    w.attribute("AgentName", "Press Controller");
    w.endOpen();
    // Signals nest DeviceInfo, JobPhase and one empty Part, four levels deep under the root.
    if (status) {
      w.open(2, "DeviceInfo");
      w.attribute("DeviceID", "Press-07");
      w.attribute("DeviceStatus", random.below(4) ? "Running" : "Setup");
      w.attribute("StatusDetails", "Good");
      w.attribute("Speed", number(8000 + random.below(10000)));
      w.attribute("TotalProductionCounter", number(random.below(1000000)));
      w.attribute("ProductionCounter", number(random.below(20000)));
      w.endOpen();
      w.open(3, "JobPhase");
      w.attribute("JobID", "4711-2026-0815");
      w.attribute("JobPartID", ids.next("JobPart"));
      w.attribute("QueueEntryID", ids.next("Queue"));
      w.attribute("Status", "InProgress");
      w.attribute("Amount", number(random.below(20000)));
      w.attribute("Waste", number(random.below(500)));
      w.attribute("PhaseStartTime", "2026-12-13T08:00:00+01:00");
      w.attribute("PercentCompleted", decimal(random, 100));
      w.endOpen();
      w.open(4, "Part");
      w.attribute("SheetName", "Sheet_" + number(random.below(16) + 1));
      w.attribute("Side", random.below(2) ? "Front" : "Back");
      w.endEmpty();
      w.close(3, "JobPhase");
      w.close(2, "DeviceInfo");
    } else {
      w.open(2, "ResourceInfo");
      w.attribute("ResourceName", "Ink");
      w.attribute("ResourceID", ids.next("Ink"));
      w.attribute("Status", "Available");
      w.attribute("Unit", "kg");
      w.attribute("Amount", decimal(random, 30));
      w.endOpen();
      // One empty Ink element for each of the first four kColours.
      for (int colour = 0; colour < 4; ++colour) {
        w.open(3, "Ink");
        w.attribute("Class", "Consumable");
        w.attribute("ID", ids.next("InkRes"));
        w.attribute("Status", "Available");
        w.attribute("PartIDKeys", "Separation");
        w.attribute("Separation", kColours[colour]);
        w.attribute("ColorName", kColours[colour]);
        w.endEmpty();
      }
      // Only Responses reach this line, so a note appears where i % 50 == 2 and i % 3 == 2, that
      // is at i = 2, 152, 302, 452, 602 and 752.
      if (i % 50 == 2) w.element(3, "Comment", longNote(random));
      w.close(2, "ResourceInfo");
    }
    w.close(1, kind);
  }
  w.close(0, "JMF");
  return w.text;
}

}  // namespace kestavo::bench
