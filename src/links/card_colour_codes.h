// The KBA colour code manager of the card link: with KBA_COLOR_CODE_MANAGER on, a
// preset frame carries the console's own number for the unit's colour instead of the
// card's colour index.
//
// Where the numbers come from is this link's rule: the "COLORS NUMBERING" table of
// Solvane's config.cfg, the same table the KBA console files use. A unit's colour name
// becomes its table key as those files make it ("BLK", "CYN", "MAG", "YEL", and for any
// other colour "SPOTCOLOR <n>", the n-th spot colour of the job counted over its units
// in order), and the key's number is the code. A unit gets no code (-1), so the frame
// falls back to the colour index, when its colour is empty or the dummy marker, when
// the table has no entry for its key, or when the number does not fit the frame's
// colour byte (0 to 254; 255 means "no colour" to the card).
#ifndef KESTAVO_LINKS_CARD_COLOUR_CODES_H_
#define KESTAVO_LINKS_CARD_COLOUR_CODES_H_

#include <string_view>
#include <vector>

#include "jobs/inkkey_job.h"

namespace kestavo::links {

// One code per unit of `job`, -1 for none.
std::vector<int> managedColourCodes(const jobs::InkKeyJob& job, std::string_view codeTable);

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_COLOUR_CODES_H_
