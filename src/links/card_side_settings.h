// The card side-settings file "configcard.cfg", which lies beside the installation
// folder and is shared by the console card link and the floppy-emulator link. An entry
// is a key with its "=", the value and the terminator "$;"; entries may share a line.
#ifndef KESTAVO_LINKS_CARD_SIDE_SETTINGS_H_
#define KESTAVO_LINKS_CARD_SIDE_SETTINGS_H_

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kestavo::links {

// The value of `key` (given with its "=") in a configcard.cfg text: the text after the key's first occurrence up to the next "$;"; empty when missing.
std::string cardSideSettingValue(std::string_view text, std::string_view key);
// The whole text of "<installationPath>\..\configcard.cfg", empty when missing.
std::string readCardSideSettings(platform::FileSystem& files, std::string_view installationPath);

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_SIDE_SETTINGS_H_
