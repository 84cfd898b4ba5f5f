// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/commands.h"

#include "commands/command_texts.h"
#include "engine/piece_header.h"

namespace fettarola {

CommandResult SplitCommand(HostServices& Host, PieceEngine& Engine, const std::string& Filename,
    std::int64_t PieceSize, Entry From, const std::string& Folder)
{
    const bool Done = Engine.SplitFile(Host, Filename, PieceSize, Folder);
    const std::string_view Success
        = From == Entry::Button ? texts::SplitDoneButton : texts::SplitDoneMenu;
    return { Done, std::string(Done ? Success : texts::SplitFailed) };
}

CommandResult SplitStreamCommand(HostServices& Host, PieceEngine& Engine, ReadFile& Stream,
    const std::string& Name, std::int64_t PieceSize, const std::string& Folder)
{
    const bool Done = Engine.SplitStream(Host, Stream, Name, PieceSize, Folder);
    return { Done, std::string(Done ? texts::SplitDoneMenu : texts::SplitFailed) };
}

namespace {

CommandResult Join(HostServices& Host, PieceEngine& Engine, const std::string& Filename, Entry From,
    JoinOutput Output, const std::string& Folder)
{
    if (!EndsInFirstPiece(Filename)) {
        Host.ShowMessage(
            std::string(From == Entry::Menu ? texts::WrongNameMenu : texts::WrongNameButton),
            MessageKind::WarningMessage, std::string(texts::WrongNameTitle));
        return {};
    }
    const JoinOutcome Outcome = Output == JoinOutput::StandardOutput
        ? Engine.AssembleToOutput(Host, Filename)
        : Engine.AssembleFile(Host, Filename, Folder);
    if (Outcome == JoinOutcome::NotJoined) return { false, std::string(texts::JoinFailed) };
    const std::string_view Success
        = From == Entry::Button ? texts::JoinDoneButton : texts::JoinDoneMenu;
    if (Outcome == JoinOutcome::Verified) return { true, std::string(Success) };
    // The success users know, then what it did not check.
    return { true, std::string(Success) + " " + texts::JoinedWithoutSums, true };
}

} // namespace

CommandResult JoinCommand(HostServices& Host, PieceEngine& Engine, const std::string& Filename,
    Entry From, const std::string& Folder)
{
    return Join(Host, Engine, Filename, From, JoinOutput::File, Folder);
}

CommandResult JoinCommand(HostServices& Host, PieceEngine& Engine, const std::string& Filename,
    Entry From, JoinOutput Output)
{
    return Join(Host, Engine, Filename, From, Output, {});
}

} // namespace fettarola
