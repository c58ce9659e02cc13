// The closed loop as pictures on the status page: the ink zones of the last job sent, of
// the last readback, and, when the readback answers that job, the printer's corrections.
#ifndef KESTAVO_WEB_LOOP_PICTURES_H_
#define KESTAVO_WEB_LOOP_PICTURES_H_

#include <string>

#include "web/operator_run.h"

namespace kestavo::web {

std::string loopPicturesHtml(const RunView& run);

// One line for the top of the page: the printer's largest change to the job last sent,
// once its readback is there; empty before.
std::string loopSummaryHtml(const RunView& run);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_LOOP_PICTURES_H_
