// SPDX-License-Identifier: GPL-3.0-or-later

// Splits a file as fettarola-cli does, on the same engine and console host,
// but without the sums file, so that bench/bench.sh can tell what the sums
// cost a split. The size is read as fettarola-cli reads --size.
//
//   fettarola-bench-split-without-sums FILE SIZE FOLDER

#include "cli/console_host.h"
#include "commands/piece_size.h"
#include "engine/split_file.h"
#include "system/interruption.h"

#include <cstdio>

int main(int argc, char** argv)
{
    fettarola::CatchInterruptions();
    if (argc != 4) {
        std::fprintf(stderr, "uso: %s FILE GRANDEZZA CARTELLA\n", argv[0]);
        return 2;
    }
    const auto PieceSize = fettarola::ParsePieceSize(argv[2]);
    if (!PieceSize) {
        std::fprintf(stderr, "grandezza non valida: %s\n", argv[2]);
        return 2;
    }
    try {
        // As fettarola-cli without --force: another file's set is never
        // replaced.
        fettarola::ConsoleHost Host(fettarola::QuestionPolicy::AnswerNo, stderr, stdin, "--force");
        const bool Done = fettarola::SplitFileInto(
            Host, argv[1], *PieceSize, argv[3], fettarola::SumsChoice::Skip);
        Host.EndProgress();
        return Done ? 0 : 1;
    } catch (const fettarola::Interrupted& Stop) {
        std::fprintf(stderr, "interrotto\n");
        return 128 + Stop.Signal;
    }
}
