// Generated documents for the XML benchmark. Each is built once, deterministically, so
// every library and every run sees the same bytes.
#ifndef KESTAVO_BENCH_XML_BENCH_DOCUMENTS_H_
#define KESTAVO_BENCH_XML_BENCH_DOCUMENTS_H_

#include <string>

namespace kestavo::bench {

// An ink-key job dominated by long ZoneSettingsX values (about 900 bytes each), plus
// chains of deeply nested partitions: mostly measures copying of long values.
std::string makeZoneSettingsJob();

// A job ticket shaped like the ones workflow systems write: many elements with 5 to 15
// short attributes (long generated IDs, prefixed names such as xsi:type, Class, Status,
// PartIDKeys), several levels of partitions, resource links, audits, comments and a few
// long values. About 1.5 MB.
std::string makeWorkflowJob();

// A message document with many small status and resource signals, as a workflow system
// sends while a job runs. About 500 KB.
std::string makeWorkflowMessages();

}  // namespace kestavo::bench

#endif  // KESTAVO_BENCH_XML_BENCH_DOCUMENTS_H_
