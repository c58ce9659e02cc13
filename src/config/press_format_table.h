// The press formats by display name: one row per name, with the facts that decisions
// about a format need (its file extension, whether start-up accepts it, which fixed-name
// settings it uses, whether it is a KBA sheet-fed or web format). The writers and readers
// of src/formats attach to these rows by name.
//
// A format is compared with the names without regard to ASCII letter case. "Müller
// Martini" is UTF-8 here; its non-ASCII letter is compared byte for byte, so "MüLLER
// martini" finds the row but "MÜLLER MARTINI" only passes the start-up test through the
// "LLER MARTINI" rule and finds no row.
#ifndef KESTAVO_CONFIG_PRESS_FORMAT_TABLE_H_
#define KESTAVO_CONFIG_PRESS_FORMAT_TABLE_H_

#include <span>
#include <string>
#include <string_view>

namespace kestavo::config {

// Which pair of fixed-name settings a format's "Static_name"/"Use_static_name" go to.
enum class FixedNameFamily {
  kColGro,  // COL_GRO_STATIC_NAME only (every format not named below)
  kRy4,     // RY4_STATIC_NAME, RY4_STATIC_NAME_STRING
  kStatic,  // STATIC_NAME, STATIC_NAME_STRING
  kAcc,     // ACC_STATIC_NAME, ACC_STATIC_NAME_STRING
  kDma,     // DMA_STATIC_NAME, DMA_STATIC_NAME_STRING
};

struct PressFormatRow {
  std::string_view name;  // the display name, exactly as shown and stored
  // The format's FormatExtension; empty for none. Ignored for "Diskora v2", whose
  // extension is the current Diskora sub-format.
  std::string_view extension;
  bool extensionIsDiskoraSubFormat = false;
  // The code by which a press entry of pressconnection.xml names this format; empty when
  // no code leads to it.
  std::string_view pressEntryCode;
  // Position (from 1) in the order in which start-up checks the accepted names; 0 when
  // start-up refuses the format.
  int acceptedPosition = 0;
  FixedNameFamily fixedNameFamily = FixedNameFamily::kColGro;
  bool kbaSheetfedOrWeb = false;
};

// Every row, in the order of the format selector.
std::span<const PressFormatRow> pressFormatTable();

// The row whose name equals `name` ignoring ASCII case, or nullptr.
const PressFormatRow* findFormat(std::string_view name);

// The extension that belongs to `format`: the row's extension, the sub-format for
// "Diskora v2", empty for an unknown name.
std::string formatExtension(std::string_view format, std::string_view diskoraSubFormat);

// The format named by a press entry's extension code (ignoring case), or `currentFormat`
// when the code names none.
std::string formatForExtension(std::string_view currentFormat, std::string_view extension);

// Whether start-up runs with this configured format.
bool isAcceptedAtStartup(std::string_view format);

bool isKbaSheetfedOrWeb(std::string_view format);

// kColGro for names without a row.
FixedNameFamily fixedNameFamily(std::string_view format);

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_PRESS_FORMAT_TABLE_H_
