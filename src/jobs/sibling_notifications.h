// What Kestavo tells the other programs of the installation: JMF command files for the
// screen-control program, and the version marker file of the installation.
#ifndef KESTAVO_JOBS_SIBLING_NOTIFICATIONS_H_
#define KESTAVO_JOBS_SIBLING_NOTIFICATIONS_H_

#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kestavo::jobs {

inline constexpr char kScreenControlCommandFile[] = "\\transferSolvane.xml";
inline constexpr char kAppVersionMarker[] = "AppVersion_8.08.49.txt";

// The whole command file text: the declaration line with its trailing blank, then the
// printed JMF document stamped with `localTime` as "%Y-%m-%dT%H:%M:%SGMT".
std::string screenControlCommand(std::string_view jobName, std::string_view jobAction,
                                 const platform::CalendarTime& localTime);

// Writes "<folder>\transferSolvane.xml", replacing an earlier one. A folder that is
// missing or not writable gets no file and nobody is told: the screen-control program
// is optional.
void notifyScreenControl(std::string_view folder, std::string_view jobName,
                         std::string_view jobAction, const platform::Clock& clock);

// Writes the Perretta press file first (`writePerrettaFile` answers the name it used,
// or empty text when it could not write) and then the command naming that file into
// `folder`. Without a press file no command is written.
void notifyScreenControlPerretta(std::string_view folder,
                                 const std::function<std::string()>& writePerrettaFile,
                                 const platform::Clock& clock,
                                 std::string_view jobAction = "Synchronize");

// Leaves "<appDataPath>\AppVersion_8.08.49.txt" as the only marker this call is about:
// the first other "AppVersion*.txt" there is deleted (failures ignored), and the empty
// current marker is created unless it exists already.
void markAppVersion(std::string_view appDataPath);

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_SIBLING_NOTIFICATIONS_H_
