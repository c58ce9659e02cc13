// "Hamada": a comma-separated console file without a template. A header line numbers
// the keys ("0.0,1,2,...,K"), then one line per coloured unit: the colour in capitals
// and the key openings in percent with one decimal. Lines end in CR LF.
#ifndef KESTAVO_FORMATS_HAMADA_CSV_H_
#define KESTAVO_FORMATS_HAMADA_CSV_H_

#include <string>
#include <string_view>

#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"

namespace kestavo::formats {

// The whole file text for `sendJob` on a press of `pressUnits` units and `pressKeys`
// keys. Turns the blanks of each written unit's key text into "," as every writer does.
std::string hamadaCsvText(const jobs::InkKeyJob& sendJob, int pressUnits, int pressKeys);

// "<outputFolder>//<name>.CSV".
std::string hamadaCsvPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Writes the file; false, with a log line, when it could not be written.
bool writeHamadaCsv(const ConversionContext& context, const jobs::InkKeyJob& sendJob);

// Appends to `readbackJob`, for each line after the header (at most 12), colour, side
// "front", key row in percent (every value of the line, the last one as a whole number)
// and ductor value (the average of the non-zero values). Reads nothing, with a log line,
// from a file that is missing or does not start with the header. After the last unit
// one further entry of `separation` and `side` follows, with an empty colour and no key
// row, unless 12 units were read.
bool readHamadaCsv(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob);

// The reading of a file text, for those that hold the text already.
void readHamadaCsvText(std::string_view text, jobs::InkKeyJob& readbackJob);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_HAMADA_CSV_H_
