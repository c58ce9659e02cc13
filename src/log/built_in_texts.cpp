/*
 * Holds the fixed table of English fallback texts for captions, static labels and messages, and
 * looks a key up by a linear scan that compares keys ignoring letter case. builtInTexts exposes
 * the whole table as a span, and builtInText answers the first matching entry's text or an empty
 * view. Both keys and texts are views of string literals in static storage, so every view handed
 * out stays valid for the life of the process.
 */
#include "log/built_in_texts.h"

#include <array>

#include "platform/text.h"

namespace kestavo::log {
namespace {

// The element type and count are deduced from the initializers, so entries are added or removed
// without touching a size. All 77 keys differ even ignoring case, so no entry hides another, and
// every text is non-empty. MSG_13 is the only entry holding a %s placeholder.
constexpr std::array kTexts = {
    BuiltInText{"BT_ACCEPT", "Save"},
    BuiltInText{"BT_HIDE", "Minimize"},
    BuiltInText{"BT_BROWSE", "Browse"},
    BuiltInText{"BT_SETTINGS", "Setting"},
    BuiltInText{"BT_QUIT", "Quit"},
    BuiltInText{"BT_OK", "Ok"},
    BuiltInText{"BT_CANCEL", "Cancel"},
    BuiltInText{"ST_COM", "COM Port"},
    BuiltInText{"ST_REFRESH", "Refresh in"},
    BuiltInText{"ST_SECONDS", "Seconds"},
    BuiltInText{"ST_LANGUAGE", "Language"},
    BuiltInText{"ST_SETTINGS", "Settings"},
    BuiltInText{"ST_SEND", "Send File"},
    BuiltInText{"ST_RECEIVE", "Receive File"},
    BuiltInText{"ST_SYSTEM", "System"},
    BuiltInText{"MSG_1", "Wait...! Communication is initializing!"},
    BuiltInText{"MSG_2", "Select a directory:"},
    BuiltInText{"MSG_3", "No template file!"},
    BuiltInText{"MSG_4", "Could not create the file!"},
    BuiltInText{"MSG_5", "No send command file!"},
    BuiltInText{"MSG_6", "Failed to load the send command file!"},
    BuiltInText{"MSG_7", "Console startup!"},
    BuiltInText{"MSG_8", "Starting communication with the console!"},
    BuiltInText{"MSG_9", "Writting data to the console!"},
    BuiltInText{"MSG_10", "Getting data from the console!"},
    BuiltInText{"MSG_11", "Unknown command!"},
    BuiltInText{"MSG_12", "Ready for console communication"},
    BuiltInText{"MSG_13", "Serial port %s not available. Choose one of this serial ports:"},
    BuiltInText{"MSG_14", "Select available serial port!"},
    BuiltInText{"MSG_15", "Select system"},
    BuiltInText{"MSG_16", "Unknown press format!"},
    BuiltInText{"MSG_17", "Incorrect Key numbers!"},
    BuiltInText{"MSG_18", "No Source file!"},
    BuiltInText{"MSG_19", "File too old."},
    BuiltInText{"MSG_20", "File could not be opened."},
    BuiltInText{"MSG_21", "File could not be readed."},
    BuiltInText{"MSG_22", "Invalid configuration data!"},
    BuiltInText{"MSG_72", "The device is not ready! Please check the floppy disk."},
    BuiltInText{"MSG_l9", "This application is already active!"},
    // The serial port's error texts, by the port library's error number.
    BuiltInText{"MSG_p1", "No COM port available"},
    BuiltInText{"MSG_p2", "COM port not open"},
    BuiltInText{"MSG_p3", "COM port already open"},
    BuiltInText{"MSG_p4", "COM port invalid"},
    BuiltInText{"MSG_p5", "Memory allocation error"},
    BuiltInText{"MSG_p6", "Invalid Driver"},
    BuiltInText{"MSG_p7", "Unknown Error"},
    BuiltInText{"MSG_p8", "VxD or Kernel driver is not loaded"},
    BuiltInText{"MSG_p9", "Out of resources"},
    BuiltInText{"MSG_p10", "Invalid character length"},
    BuiltInText{"MSG_p11", "Invalid parity"},
    BuiltInText{"MSG_p12", "Invalid stopbits"},
    BuiltInText{"MSG_p13", "No data available"},
    BuiltInText{"MSG_p14", "Buffer full"},
    BuiltInText{"MSG_p15", "Invalid baud rate"},
    BuiltInText{"MSG_p16", "Error by reading from and/or writing to serial port"},
    BuiltInText{"MSG_p17", "File I/O error"},
    BuiltInText{"MSG_p18", "Xfer protocol sequence error"},
    BuiltInText{"MSG_p19", "Operation is active"},
    BuiltInText{"MSG_p20", "Operation cancelled"},
    BuiltInText{"MSG_p21", "Out of memory"},
    BuiltInText{"MSG_p22", "No carrier detect"},
    BuiltInText{"MSG_p23", "Error initializing modem"},
    BuiltInText{"MSG_p24", "Modem string too long"},
    BuiltInText{"MSG_p25", "Modem dial failed"},
    BuiltInText{"MSG_p26", "No response from modem"},
    BuiltInText{"MSG_p27", "No dial tone"},
    BuiltInText{"MSG_p28", "Line busy"},
    BuiltInText{"MSG_p29", "Error, hanging up the modem"},
    BuiltInText{"MSG_p30", "Modem send command error"},
    BuiltInText{"MSG_p31", "Syntax error"},
    BuiltInText{"MSG_p32", "No strings were set"},
    BuiltInText{"MSG_p33", "No matching strings"},
    BuiltInText{"MSG_p34", "Event already active"},
    BuiltInText{"MSG_p35", "Event timeout"},
    BuiltInText{"MSG_p36", "Event thread error"},
    BuiltInText{"MSG_p37", "Event not active"},
    BuiltInText{"MSG_p38", "Not supported"},
};

}  // namespace

// The array converts to a span of its full length; its static storage means the span never
// dangles.
std::span<const BuiltInText> builtInTexts() { return kTexts; }

std::string_view builtInText(std::string_view key) {
  // A plain scan in table order. A match returns early, while an unknown key costs a full pass
  // over all entries.
  for (const BuiltInText& entry : kTexts) {
    // Comparing ignoring case means "msg_16" and "MSG_16" find the same entry.
    if (platform::equalsIgnoreCase(entry.key, key)) return entry.text;
  }
  // An empty view marks an unknown key; since no text in the table is empty, callers can rely on
  // that.
  return {};
}

}  // namespace kestavo::log
