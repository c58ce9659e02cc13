// The settings page: every key of Kestavo.cfg in the group a user looks for it in, shown
// in the form its value has, and the check of every value typed before it is stored.
#ifndef KESTAVO_WEB_SETTINGS_FORM_H_
#define KESTAVO_WEB_SETTINGS_FORM_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "platform/folder_clearing.h"

namespace kestavo::web {

// What a posted form carried: field name to value (the last one of a name wins).
using FormFields = std::map<std::string, std::string, std::less<>>;

// The fieldsets of the page, in order: {id, legend}.
struct SettingsGroup {
  const char* id;
  const char* legend;
};
std::vector<SettingsGroup> settingsGroups();

// The keys shown in group `groupId`, in the order of the page (without the per-unit
// SET_UNITS<i>_AS keys, which follow NO_UNITS).
std::vector<std::string> settingsKeysOf(std::string_view groupId);

// Takes the fields of `fields` that name a setting into `settings`. A key that is missing
// keeps its value; a blank password keeps the stored one, unless the server it belongs to
// changes (HOST_ADDRESS; JOBDB_ADDRESS or JOBDB_PORT) or FTP_TLS is lowered, which needs a
// stored password typed again (and a password from KESTAVO_FTP_PASSWORD keeps HOST_ADDRESS
// and FTP_TLS as they are); the
// values of keys that other files fill (config.cfg, pressconnection.xml) and the program
// that the cycle starts are not taken. Folders are stored normalised; a folder that
// Kestavo empties must be one that `clearable` allows. Answers one line per refused value
// ("SYNC_DELAY: a whole number from 0 to 86400"); when there is any, `settings` may hold
// some of the other values and must not be stored.
std::vector<std::string> applySettingsForm(const FormFields& fields, config::Configuration& settings,
                                           const platform::ClearingRoots& clearable);

// The <form id="settings-form"> with one input per key holding the current value (a
// password field always empty), the page token and the Save button.
std::string settingsFormHtml(const config::Configuration& settings, std::string_view pageToken);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_SETTINGS_FORM_H_
