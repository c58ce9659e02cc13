// Splitting the comma lists that console files and key rows are made of.
#ifndef KESTAVO_FORMATS_SPLIT_TRIMMED_H_
#define KESTAVO_FORMATS_SPLIT_TRIMMED_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestavo::formats {

// The pieces of `text` between occurrences of `separator` (which may be longer than one
// character), each without leading and trailing white space. Empty pieces are kept and
// the piece after the last separator is always there: a text without the separator
// gives one piece, an empty text one empty piece. An empty separator does not split.
std::vector<std::string> splitTrimmed(std::string_view text, std::string_view separator);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_SPLIT_TRIMMED_H_
