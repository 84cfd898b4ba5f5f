#pragma once

#include "host/host_services.h"

#include <cstdint>
#include <string>

namespace fettarola {

// Cuts Filename into pieces of FileSize kilobytes of data each, beside it
// and named after it, writing "Splitta file : ..." into the caption once per
// block and "Terminato" at the end. Returns true when the whole set is
// written. Refuses, with a message and nothing written, a source that is not
// larger than one piece, one that is a piece already, one that would need
// more than 999 pieces, one whose file name has fewer than three bytes and
// one that a piece's name leads to. Any other failure is shown as
// "Errore #n" and leaves the pieces written so far on disk.
bool SplitFile(HostServices& Host, const std::string& Filename, std::int32_t FileSize);

} // namespace fettarola
