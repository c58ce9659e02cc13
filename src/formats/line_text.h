// Lines of console files.
//
// Names from outside (a job's name from Solvane's document or its database, the press
// name of the press connection settings) that a writer puts into the text of a console
// file. Consoles read these files line by line, so such a name must stay on its line.
#ifndef KESTAVO_FORMATS_LINE_TEXT_H_
#define KESTAVO_FORMATS_LINE_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestavo::formats {

// `text` with every control character (below 0x20, and 0x7F) replaced by '_', as file
// names have them replaced: it can neither end its line nor start another. Everything
// else, blanks included, stays as it is.
std::string oneLineText(std::string_view text);

// The lines of a console file without their line ends ("\r\n" or "\n"); a line end at
// the very end starts no further line.
std::vector<std::string_view> linesOf(std::string_view text);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_LINE_TEXT_H_
