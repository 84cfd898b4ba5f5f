// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "host/host_services.h"

#include <cstdint>
#include <string>

namespace fettarola {

// What a join did, and how much of what it joined it checked.
enum class JoinOutcome {
    NotJoined, // declined, refused or failed
    Verified, // every piece and the joined bytes matched the set's sums file
    HeadersOnly, // nothing bore the sums file's name: only the pieces' headers were checked
};

// Joins the set whose first piece is Filename (a name ending in "000") back
// into the file named in its header, beside the pieces, after asking
// "Ricompongo il file?". Writes "Assembla file : n" into the caption for each
// piece and "Terminato" at the end, and the bytes copied so far as progress.
// When the set has a sums file beside it, every piece is checked against its
// line as it is copied, and the joined file against the source's: a piece
// that differs, or a sums file that cannot be trusted, stops the join with a
// warning. A joined file's name taken by a file with other content is
// replaced only after the user says Yes. The joined file is written under a
// temporary name, flushed to the device, and takes its own name only when
// every piece has been copied and checked: after a decline, a refusal or a
// failure nothing new is left on disk and a file that already bore the name
// is untouched. Returns how much it checked on success, for the caller to
// tell the user; NotJoined after a decline (nothing shown) or after a
// refusal or failure (already shown to the user).
JoinOutcome AssembleFile(HostServices& Host, const std::string& Filename);

// The same with the joined file written into Folder, or beside the pieces
// when Folder is empty. Every guard holds for that place.
JoinOutcome AssembleFileInto(
    HostServices& Host, const std::string& Filename, const std::string& Folder);

// The largest piece (its bytes after the header) that a join to the
// standard output holds in memory while it checks it.
inline constexpr std::int64_t LargestHeldPiece = std::int64_t(16) << 20;

// The same with the joined bytes written to the standard output, without
// asking: a pipe takes them at once and nothing can call them back, so with
// sums each piece is checked whole before any of its bytes go out. A piece
// of up to LargestHeldPiece bytes is held in memory meanwhile and sent from
// there; a larger one is read twice, and refused as well when it changes
// between the reads, though then after its bytes went out. A piece that
// differs from its sums stops the join with the warning that names it: the
// reader has then the bytes of the pieces before it, exactly, and none of
// its own. Without sums only the headers are checked, as the pieces are
// copied. The host's files must give a standard output.
JoinOutcome AssembleFileToOutput(HostServices& Host, const std::string& Filename);

} // namespace fettarola
