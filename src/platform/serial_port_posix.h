// For the POSIX serial port and its tests: the termios form of the line settings.
#ifndef KESTAVO_PLATFORM_SERIAL_PORT_POSIX_H_
#define KESTAVO_PLATFORM_SERIAL_PORT_POSIX_H_

#include <termios.h>

#include "platform/serial_port.h"

namespace kestavo::platform {

// Raw mode with these line settings, which must have no problem: no parity check, no
// hardware or software flow control, no character replacement, reads that never wait.
void setRawLine(termios& line, const SerialSettings& settings);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_SERIAL_PORT_POSIX_H_
