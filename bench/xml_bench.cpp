// Parse and print speed of our XML library against pugixml and tinyxml2 on a generated
// JDF job: InkZoneProfile partitions for 2 sides x 24 separations x 128 zones on many
// sheets, plus deeply nested partitions. Throughput is counted in bytes of the source
// document for every library, so the figures compare the same work.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdio>
#include <pugixml.hpp>
#include <string>

#include "xml/xml_node.h"

namespace {

constexpr int kSides = 2;
constexpr int kSeparations = 24;
constexpr int kZones = 128;
constexpr int kSheets = 48;
constexpr int kNestedChains = 200;
constexpr int kNestingDepth = 40;

std::string zoneSettings(int seed) {
  std::string numbers;
  char buffer[16];
  for (int zone = 0; zone < kZones; ++zone) {
    unsigned value = (static_cast<unsigned>(seed) * 2654435761u + zone * 40503u) % 10000u;
    std::snprintf(buffer, sizeof buffer, zone == 0 ? "0.%04u" : " 0.%04u", value);
    numbers += buffer;
  }
  return numbers;
}

std::string makeJobDocument() {
  static const char* kColours[] = {"Cyan",  "Magenta",       "Yellow",
                                   "Black", "Pantone 485 C", "Varnish"};
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<JDF ID=\"n0001\" Type=\"ConventionalPrinting\" JobID=\"4711\" Status=\"Waiting\" "
      "Version=\"1.3\" xmlns=\"http://www.CIP4.org/JDFSchema_1_1\">\n"
      "<!-- generated job for benchmarks -->\n<ResourcePool>\n"
      "<InkZoneProfile Class=\"Parameter\" ID=\"IZP_0001\" ZoneWidth=\"32.5\" "
      "ZoneHeight=\"20\" PartIDKeys=\"SheetName Side Separation\" Status=\"Available\">\n";
  int seed = 0;
  for (int sheet = 0; sheet < kSheets; ++sheet) {
    doc += " <InkZoneProfile SheetName=\"Sheet " + std::to_string(sheet + 1) + "\">\n";
    for (int side = 0; side < kSides; ++side) {
      doc +=
          side == 0 ? "  <InkZoneProfile Side=\"Front\">\n" : "  <InkZoneProfile Side=\"Back\">\n";
      for (int separation = 0; separation < kSeparations; ++separation) {
        doc += "   <InkZoneProfile Separation=\"";
        doc += kColours[separation % 6];
        doc += ' ';
        doc += std::to_string(separation);
        doc += "\" ZoneSettingsX=\"" + zoneSettings(seed++) + "\"/>\n";
      }
      doc += "  </InkZoneProfile>\n";
    }
    doc += " </InkZoneProfile>\n";
  }
  doc += "</InkZoneProfile>\n<ConventionalPrintingParams Class=\"Parameter\" ID=\"CPP\">\n";
  for (int chain = 0; chain < kNestedChains; ++chain) {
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

const std::string& jobDocument() {
  static const std::string document = makeJobDocument();
  return document;
}

void countBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(jobDocument().size()));
}

void ParseKestavo(benchmark::State& state) {
  const std::string& text = jobDocument();
  for (auto _ : state) {
    kestavo::xml::XmlNode document("", "", kestavo::xml::kDocument);
    kestavo::xml::XmlParseOptions options;
    auto end = document.load(text, options);
    if (!end) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(end);
  }
  countBytes(state);
}

void ParsePugixml(benchmark::State& state) {
  const std::string& text = jobDocument();
  for (auto _ : state) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    if (!result) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(result);
  }
  countBytes(state);
}

void ParseTinyxml2(benchmark::State& state) {
  const std::string& text = jobDocument();
  for (auto _ : state) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLError result = document.Parse(text.data(), text.size());
    if (result != tinyxml2::XML_SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(result);
  }
  countBytes(state);
}

void PrintKestavo(benchmark::State& state) {
  kestavo::xml::XmlNode document("", "", kestavo::xml::kDocument);
  kestavo::xml::XmlParseOptions options;
  document.load(jobDocument(), options);
  for (auto _ : state) {
    std::string printed = document.print();
    benchmark::DoNotOptimize(printed.data());
  }
  countBytes(state);
}

struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

void PrintPugixml(benchmark::State& state) {
  pugi::xml_document document;
  document.load_buffer(jobDocument().data(), jobDocument().size());
  for (auto _ : state) {
    StringWriter writer;
    document.save(writer);
    benchmark::DoNotOptimize(writer.text.data());
  }
  countBytes(state);
}

void PrintTinyxml2(benchmark::State& state) {
  tinyxml2::XMLDocument document;
  document.Parse(jobDocument().data(), jobDocument().size());
  for (auto _ : state) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    benchmark::DoNotOptimize(printer.CStr());
  }
  countBytes(state);
}

}  // namespace

BENCHMARK(ParseKestavo)->Unit(benchmark::kMillisecond);
BENCHMARK(ParsePugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseTinyxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintKestavo)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintPugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintTinyxml2)->Unit(benchmark::kMillisecond);
