// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Splits and joins over files in memory, for the suites of the stream split
// and of the commit: a scripted host lent the files, the source at
// in/prova.zip (or a stream split as prova.zip), the pieces in a folder of
// their own.

#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "tests/support/engine_cases.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_host.h"

#include <map>
#include <string>
#include <vector>

namespace fettarola::testing {

// The smallest piece size: one block.
inline constexpr std::int64_t OneBlock = 10240;

enum class Way { File, Stream };

inline const char* WayName(Way How) { return How == Way::File ? "file" : "stream"; }

struct InMemory {
    MemoryFiles Memory;
    ScriptedHost Host;
    InMemory() { Host.LentFiles = &Memory; }

    // Bytes split into Folder as the file in/prova.zip, or as a stream
    // named prova.zip. True when the set stands.
    bool Split(Way How, const std::string& Bytes, std::int64_t PieceSize, const std::string& Folder)
    {
        if (How == Way::File) {
            Memory.Put("in/prova.zip", Bytes);
            return SplitFileInto(Host, "in/prova.zip", PieceSize, Folder);
        }
        MemoryFiles Pipe;
        Pipe.Put("-", Bytes);
        const std::unique_ptr<ReadFile> Stream = Pipe.OpenRead("-");
        return SplitStreamInto(Host, *Stream, "prova.zip", PieceSize, Folder);
    }

    // What the join gives back from the set whose first piece is FirstPiece
    // (the question answered Yes), or "not joined".
    std::string Joined(const std::string& FirstPiece)
    {
        if (!JoinSaidYes(Host, FirstPiece, "out")) return "not joined";
        const std::string Bytes = Memory.Files().at("out/prova.zip")->Bytes;
        Memory.Erase("out/prova.zip");
        return Bytes;
    }

    // Every file in Folder ("set/") by name, with its bytes: what a test
    // compares before and after.
    std::map<std::string, std::string> Snapshot(const std::string& Folder) const
    {
        std::map<std::string, std::string> Files;
        for (const auto& [Name, File] : Memory.Files()) {
            if (Name.starts_with(Folder)) Files.emplace(Name, File->Bytes);
        }
        return Files;
    }

    // The names in Folder ("set/"), in order.
    std::vector<std::string> NamesIn(const std::string& Folder) const
    {
        std::vector<std::string> Names;
        for (const auto& [Name, File] : Memory.Files()) {
            if (Name.starts_with(Folder)) Names.push_back(Name.substr(Folder.size()));
        }
        return Names;
    }
};

// prova.000 to prova.<Count - 1>, then the sums file: the names of a set.
inline std::vector<std::string> SetOf(int Count)
{
    std::vector<std::string> Names;
    for (int Number = 0; Number < Count; ++Number)
        Names.push_back("prova." + FormatPieceNumber(Number));
    Names.push_back("prova.zip.xxh128");
    return Names;
}

} // namespace fettarola::testing
