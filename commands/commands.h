// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The split and join commands, as the window's buttons and menu entries and
// the command-line companion run them: the engine, then what to tell the
// user. Each front end shows the result in its own way.

#include "commands/piece_engine.h"
#include "host/host_services.h"

#include <cstdint>
#include <string>

namespace fettarola {

// Where a command was started from: the texts differ a little, as users of
// each know them.
enum class Entry {
    Button,
    Menu,
    Terminal, // the wrong-name warning of the buttons, the success texts of the menu
};

struct CommandResult {
    bool Done = false;
    // What to tell the user last: success or failure. Empty when the command
    // was refused with a message of its own.
    std::string Message;
    // A join of a set without sums: only the pieces' headers were checked,
    // and Message says so after the success.
    bool HeadersOnly = false;
};

CommandResult SplitCommand(HostServices& Host, PieceEngine& Engine, const std::string& Filename,
    std::int64_t PieceSize, Entry From, const std::string& Folder = {});

// The command line's split of its standard input: Stream, read once in
// order, cut as a file called Name would be.
CommandResult SplitStreamCommand(HostServices& Host, PieceEngine& Engine, ReadFile& Stream,
    const std::string& Name, std::int64_t PieceSize, const std::string& Folder = {});

// Refuses, with the wrong-name warning, a name that does not end in "000".
CommandResult JoinCommand(HostServices& Host, PieceEngine& Engine, const std::string& Filename,
    Entry From, const std::string& Folder = {});

// Where a join writes: a file beside the pieces or in a folder, or the
// standard output (the command line's --stdout), which asks nothing.
enum class JoinOutput { File, StandardOutput };

CommandResult JoinCommand(HostServices& Host, PieceEngine& Engine, const std::string& Filename,
    Entry From, JoinOutput Output);

} // namespace fettarola
