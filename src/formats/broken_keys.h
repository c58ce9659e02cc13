// The keys an installation has marked broken in "<data folder>\brokenkeys.txt", one entry
// per unit ("U1=3,5;U2=7;"): no console may get ink on them, whatever the job says.
#ifndef KESTAVO_FORMATS_BROKEN_KEYS_H_
#define KESTAVO_FORMATS_BROKEN_KEYS_H_

#include <string>
#include <string_view>
#include <vector>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

inline constexpr char kBrokenKeysFile[] = "\\brokenkeys.txt";

// The broken keys of unit `unitNumber` (from 1) in the text of "brokenkeys.txt": what
// follows "U<n>=" up to the next ";" (or the end), e.g. "3,5"; empty when the key is
// missing.
std::string brokenKeysOf(std::string_view brokenKeysText, int unitNumber);

// The broken keys of units 1 to `pressUnits` from "<appDataPath>\brokenkeys.txt"; empty
// texts when the file is missing.
std::vector<std::string> readBrokenKeys(const ConversionContext& context, int pressUnits);

// `keys` (a unit's key text, in comma or blank form) with the value of every key listed
// in `brokenKeys` (numbers from 1, separated by ",") set to 0, which every console file
// writes as its closed key; the text comes back in comma form then, else unchanged.
// Leading separators stay; numbers that name no key of the text change nothing.
std::string withBrokenKeysClosed(std::string_view keys, std::string_view brokenKeys);

// Closes the broken keys of "brokenkeys.txt" in every unit of `job` (key texts in comma
// form), unit n of the job taking the entry "U<n>=".
void closeBrokenKeys(const ConversionContext& context, jobs::InkKeyJob& job);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_BROKEN_KEYS_H_
