// Parse and print speed of our XML library against pugixml and tinyxml2 on generated
// documents: an ink-key job dominated by long values, and two documents shaped like the
// job tickets and messages of workflow systems. Throughput is counted in bytes of the
// source document for every library, so the figures compare the same work. After the
// usual output a table gives the medians side by side, as MB/s and as time ratios
// against pugixml and tinyxml2.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdio>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "xml/xml_node.h"
#include "xml_bench_documents.h"

namespace {

// A named benchmark input; the name becomes the last part of each benchmark name and the row label
// of the table.
struct Document {
  const char* name;
  std::string text;
};

// Generated once, on first use, and kept for the whole program, so main can hand out pointers to
// the texts and printTable can read their sizes after the runs.
const std::vector<Document>& documents() {
  static const std::vector<Document> all = {
      {"zone-settings job", kestavo::bench::makeZoneSettingsJob()},
      {"workflow job", kestavo::bench::makeWorkflowJob()},
      {"workflow messages", kestavo::bench::makeWorkflowMessages()},
  };
  return all;
}

// Reports iterations times source size for every operation, print included, so MB/s means source
// bytes handled per second: 2000 iterations of a 1.5 MB document count as 3000 MB.
void countBytes(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// The document is built inside the loop so construction, parse and teardown are all timed, as for
// the other two parsers.
void parseKestavo(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    kestavo::xml::XmlNode document("", "", kestavo::xml::kDocument);
    kestavo::xml::XmlParseOptions options;
    auto end = document.load(text, options);
    if (!end) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(end);
  }
  countBytes(state, text);
}

void parsePugixml(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    if (!result) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(result);
  }
  countBytes(state, text);
}

void parseTinyxml2(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLError result = document.Parse(text.data(), text.size());
    if (result != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(result);
  }
  countBytes(state, text);
}

// Parses once before the loop, so only printing is timed; the same holds for the pugixml and
// tinyxml2 print benchmarks.
void printKestavo(benchmark::State& state, const std::string& text) {
  kestavo::xml::XmlNode document("", "", kestavo::xml::kDocument);
  kestavo::xml::XmlParseOptions options;
  document.load(text, options);
  for (auto _ : state) {
    std::string printed = document.print();
    benchmark::DoNotOptimize(printed.data());
  }
  countBytes(state, text);
}

// Collects pugixml's output into one std::string, so its print is measured against an in-memory
// target like the others.
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

void printPugixml(benchmark::State& state, const std::string& text) {
  pugi::xml_document document;
  document.load_buffer(text.data(), text.size());
  for (auto _ : state) {
    StringWriter writer;
    document.save(writer);
    benchmark::DoNotOptimize(writer.text.data());
  }
  countBytes(state, text);
}

void printTinyxml2(benchmark::State& state, const std::string& text) {
  tinyxml2::XMLDocument document;
  document.Parse(text.data(), text.size());
  for (auto _ : state) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    benchmark::DoNotOptimize(printer.CStr());
  }
  countBytes(state, text);
}

const char* const kLibraries[] = {"Kestavo", "pugixml", "tinyxml2"};
const char* const kOperations[] = {"parse", "print"};
using Measure = void (*)(benchmark::State&, const std::string&);
// Rows follow kOperations and columns follow kLibraries, so the indices used by main and
// printTable name the same benchmark.
const Measure kMeasures[2][3] = {{parseKestavo, parsePugixml, parseTinyxml2},
                                 {printKestavo, printPugixml, printTinyxml2}};

// Gives names such as parse/pugixml/workflow job; registration and the table lookup both use it,
// so the two always agree.
std::string benchmarkName(int operation, int library, const Document& document) {
  return std::string(kOperations[operation]) + "/" + kLibraries[library] + "/" + document.name;
}

// Keeps the median of every benchmark while the console reporter prints as usual.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medianSeconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions only the median aggregate is kept; a run without repetitions is kept as
      // its single result. Errored runs never enter the map.
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      // Adjusted real time is per iteration in the run's time unit; dividing by the unit
      // multiplier gives seconds, so 2.5 in milliseconds becomes 0.0025.
      double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      medianSeconds[run.run_name.function_name] = seconds;
    }
  }
};

void printTable(const MedianCollector& collector) {
  std::printf("\nMedians: MB/s per library; ratio = our time / their time (below 1 is faster)\n");
  std::printf("%-18s %-6s %9s %9s %9s %12s %12s\n", "document", "op", "Kestavo", "pugixml",
              "tinyxml2", "vs pugixml", "vs tinyxml2");
  for (const Document& document : documents()) {
    double megabytes = static_cast<double>(document.text.size()) / 1e6;
    for (int operation = 0; operation < 2; ++operation) {
      double seconds[3] = {};
      bool complete = true;
      for (int library = 0; library < 3; ++library) {
        auto found = collector.medianSeconds.find(benchmarkName(operation, library, document));
        // A row is printed only when all three libraries have a positive median, so a filtered-out
        // or failed benchmark drops the row rather than dividing by zero.
        if (found == collector.medianSeconds.end() || found->second <= 0) {
          complete = false;
          break;
        }
        seconds[library] = found->second;
      }
      if (!complete) continue;
      // MB/s is source megabytes over median seconds, e.g. 3 MB in 0.01 s is 300; the ratios
      // divide our time by theirs.
      std::printf("%-18s %-6s %9.1f %9.1f %9.1f %12.2f %12.2f\n", document.name,
                  kOperations[operation], megabytes / seconds[0], megabytes / seconds[1],
                  megabytes / seconds[2], seconds[0] / seconds[1], seconds[0] / seconds[2]);
    }
  }
  for (const Document& document : documents()) {
    std::printf("%s: %zu bytes\n", document.name, document.text.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Document& document : documents()) {
    for (int operation = 0; operation < 2; ++operation) {
      for (int library = 0; library < 3; ++library) {
        Measure measure = kMeasures[operation][library];
        // Points into the static documents list, which outlives every benchmark run.
        const std::string* text = &document.text;
        benchmark::RegisterBenchmark(benchmarkName(operation, library, document).c_str(),
                                     [measure, text](benchmark::State& state) {
                                       measure(state, *text);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
      }
    }
  }
  // Registration comes first; Initialize then applies command-line options such as filters to the
  // registered set.
  benchmark::Initialize(&argc, argv);
  MedianCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  printTable(collector);
  benchmark::Shutdown();
  return 0;
}
