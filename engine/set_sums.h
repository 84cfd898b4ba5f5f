// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A set's sums file as the joiner and the check find it: beside the first
// piece, named after the joined file, with a line for the joined file and
// one for each piece file. A sums file that cannot be read, is damaged or
// names files that are not of this set is reported, never trusted.

#include "engine/sums_file.h"
#include "host/host_services.h"

#include <map>
#include <optional>
#include <string>

namespace fettarola {

enum class SumsState {
    Absent, // nothing bears the sums file's name: only the headers can be checked
    Usable,
    Unreadable, // there, but it cannot be opened or read: a link that leads nowhere too
    Damaged, // not a sums file: empty, not text, a malformed line
    Foreign, // a line names a file that is not of this set, or none names the joined file
};

struct SetSums {
    SumsState State = SumsState::Absent;
    std::string Path; // where the sums file is looked for
    std::string Detail; // the read failure, or what is wrong, for messages
    std::optional<Digest> Joined; // the joined file's line
    std::map<std::string, Digest> Pieces; // by file name

    // The line for the piece file named Name, if any.
    std::optional<Digest> ForPiece(const std::string& Name) const;
};

// The sums file of a set: Joined's file name with ".xxh128", in FirstPiece's
// folder.
std::string SumsPathFor(const std::string& FirstPiece, const std::string& Joined);

// The folder part of Path with its final separator, "" for a bare name.
std::string FolderPart(const std::string& Path);

// Reads the sums file of the set whose first piece is FirstPiece, which is
// joined into Joined and counts PieceCount pieces: the lines may name the
// joined file, the pieces 000 to PieceCount - 1 and the header-only piece
// numbered PieceCount, nothing else.
SetSums ReadSetSums(
    FileServices& Files, const std::string& FirstPiece, const std::string& Joined, int PieceCount);

// Feeds a piece's hash and, when there is one, the whole file's with every
// byte it sees: the splitter, the joiner and the check hash as bytes pass.
class PieceAndWholeHashes final : public ByteWatcher {
public:
    Hasher* Piece = nullptr;
    Hasher* Whole = nullptr; // none: the piece's alone
    void See(std::string_view Bytes) override
    {
        if (Whole == nullptr) {
            Piece->Add(Bytes);
            return;
        }
        // Both hashes take each part in turn while it is still in the
        // processor's nearest cache: the bytes come from memory once.
        constexpr std::size_t Part = 16 * 1024;
        for (std::size_t At = 0; At < Bytes.size(); At += Part) {
            const std::string_view Bit = Bytes.substr(At, Part);
            Piece->Add(Bit);
            Whole->Add(Bit);
        }
    }
};

// Shows Watcher every byte of File from its current position to its end.
void ReadRest(ReadFile& File, ByteWatcher& Watcher);

// Feeds Hash with every byte of File from its current position to its end.
void HashRest(ReadFile& File, Hasher& Hash);

} // namespace fettarola
