#pragma once

#include "host/host_services.h"

#include <cstdint>
#include <string>

namespace fettarola {

// Cuts Filename into pieces of FileSize kilobytes of data each, beside it
// and named after it, writing "Splitta file : ..." into the caption once per
// block (once the bytes it counts are written) and "Terminato" at the end,
// and the bytes written so far of the whole as progress. Returns true when
// the whole set is written. Refuses, with a message and nothing written, a source that is not
// larger than one piece, one that is a piece already, one that would need
// more than 999 pieces, one whose file name has fewer than three bytes and
// one that a piece's name leads to. Names taken by another file's set, or by
// files that are no pieces, are replaced only after the user says Yes. Beside
// the pieces goes the sums file (the source's name with ".xxh128"). Every
// piece and the sums file reach the device before the set takes its names,
// which it does in one step, its first piece last, granting no more access
// than the source; an earlier set's pieces numbered past the new set are
// removed after. Any other failure is shown as "Errore #n"; then, as after
// an interruption (which is let through without a message), every piece
// this split wrote is removed and an earlier set under the same names is
// left, or put back, as it was.
bool SplitFile(HostServices& Host, const std::string& Filename, std::int32_t FileSize);

// Whether a split writes the sums file beside its pieces. Every program
// does; only a benchmark leaves it out, to tell what the sums cost.
enum class SumsChoice { Write, Skip };

// The same with PieceSize bytes of data a piece (from one block of 10240 bytes
// up to LargestPieceSize), the pieces written into Folder, or beside the
// source when Folder is empty. Every guard holds for the pieces' place.
bool SplitFileInto(HostServices& Host, const std::string& Filename, std::int64_t PieceSize,
    const std::string& Folder, SumsChoice Sums = SumsChoice::Write);

// The same with the bytes read from Source and the set named as if they were
// a file called Name: the pieces, their headers and the sums file take
// Name's, in Folder or beside Name. For a stream saved first to a file of
// its own, which the caller removes.
bool SplitFileNamed(HostServices& Host, const std::string& Source, const std::string& Name,
    std::int64_t PieceSize, const std::string& Folder, SumsChoice Sums = SumsChoice::Write);

} // namespace fettarola
