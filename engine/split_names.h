// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The names a split's set is to take, and the one rule for taking them. What
// an earlier split of the same source left there (a piece with the same name
// tail, the sums file of this source's set) is replaced without a word, as
// it always was. Anything else (another file's set, the user's own files,
// another tool's sums, a link) is replaced only after the user says Yes; of
// the pieces' names only the first one taken is asked about, as one Yes
// lets the set replace that other set whole.

#include "engine/piece_header.h"
#include "engine/sums_file.h"
#include "host/host_services.h"

#include <optional>
#include <string>
#include <vector>

namespace fettarola {

// The header of the file at Name; none when it cannot be read.
PieceHeader HeaderAt(FileServices& Files, const std::string& Name);

// What bears the name of the sums file a split is to write.
enum class SumsAtName {
    Free,
    OwnSet, // the sums file of this source's set: replaced without a word
    Replace, // anything else, which the user lets go
    Kept, // anything else, which the user keeps: the split stops
};

class SetNames {
public:
    // The names of Filename's pieces, made from PieceBase (Filename, or its
    // file name in another folder), whose headers hold HeaderTail.
    SetNames(HostServices& Host, const std::string& Filename, const std::string& PieceBase,
        std::string HeaderTail);

    const std::string& FirstPiece() const { return m_FirstPiece; }
    // Beside the pieces, the source's file name with ".xxh128".
    const std::string& SumsPath() const { return m_SumsPath; }

    // Whether the piece name Name, which bears a file, may be taken. False
    // after the user said No.
    bool MayTakePieceName(const std::string& Name);

    // What bears the sums file's name; asks the user when it is not the sums
    // file of this source's set.
    SumsAtName LookAtSumsName();

    // Pieces put into Folder, another folder than the source's, may find
    // there the set of a file of the same name from elsewhere. Its sums tell:
    // when the file they were made from held other bytes than Source (the
    // sum of this source's bytes), that set is asked about as another file's.
    // False after a No.
    bool MayReplaceSameNamedSet(const std::string& Folder, const Digest& Source);

    // The name tails of the sets whose pieces numbered past the new set go
    // once it stands: this source's, and that of another file's set the
    // user let the pieces replace.
    const std::vector<std::string>& StaleTails() const { return m_StaleTails; }
    // The sums file of another file's set that the user let the pieces
    // replace, when there is one and it is not the new set's: it would
    // describe pieces that are no longer there.
    std::optional<std::string> ReplacedSums();

private:
    bool IsSumsOfThisSet();
    bool MayReplace(const std::string& Taken, const PieceHeader& Header);

    HostServices& m_Host;
    FileServices& m_Files;
    const std::string& m_Filename;
    const NameCharacters m_Units;
    const std::string m_HeaderTail;
    const std::string m_FirstPiece;
    const std::string m_SumsPath;
    // The first piece name found taken by anything but this source's set,
    // and what it held.
    std::optional<std::string> m_Foreign;
    PieceHeader m_ForeignHeader;
    std::vector<std::string> m_StaleTails;
    std::optional<Digest> m_EarlierJoined; // the joined file's sum in this set's earlier sums
};

} // namespace fettarola
