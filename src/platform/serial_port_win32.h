// For the Win32 serial port and its tests: the DCB form of the line settings.
#ifndef KESTAVO_PLATFORM_SERIAL_PORT_WIN32_H_
#define KESTAVO_PLATFORM_SERIAL_PORT_WIN32_H_

#include <windows.h>

#include "platform/serial_port.h"

namespace kestavo::platform {

// Raw bytes with these line settings, which must have no problem: no parity check, no
// hardware or software flow control, no character replacement, RTS and DTR on.
void setLineSettings(DCB& line, const SerialSettings& settings);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_SERIAL_PORT_WIN32_H_
