// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/check_report.h"

#include "cli/cli_texts.h"
#include "cli/exit_status.h"
#include "cli/formatted_text.h"
#include "commands/check_command.h"
#include "system/console.h"
#include "system/system_files.h"

namespace fettarola {

namespace {

namespace said = texts::cli;

UserText Describe(PieceProblem Problem)
{
    switch (Problem) {
    case PieceProblem::None:
        return said::PieceOk;
    case PieceProblem::Unreadable:
        return said::PieceUnreadable;
    case PieceProblem::NotSplit:
        return said::PieceNotSplit;
    case PieceProblem::OutOfSequence:
        return said::PieceOutOfSequence;
    case PieceProblem::DamagedHeader:
        return said::PieceDamagedHeader;
    case PieceProblem::OtherSet:
        return said::PieceOfOtherSet;
    case PieceProblem::WrongLength:
        return said::PieceWrongLength;
    case PieceProblem::BeyondCount:
        return said::PieceBeyondCount;
    case PieceProblem::NotInSums:
        return said::PieceNotInSums;
    case PieceProblem::Damaged:
        return said::PieceDamaged;
    }
    return "";
}

UserText Describe(SetProblem Problem)
{
    switch (Problem) {
    case SetProblem::None:
        return "";
    case SetProblem::FirstUnreadable:
        return said::FirstUnreadable;
    case SetProblem::FirstNotSplit:
        return said::FirstNotSplit;
    case SetProblem::NotFirstPiece:
        return said::NotFirstPiece;
    case SetProblem::FirstDamaged:
        return said::FirstDamaged;
    case SetProblem::CannotBeJoined:
        return said::CannotBeJoined;
    case SetProblem::TailNotSpelled:
        return said::TailNotSpelled;
    case SetProblem::OutputLeadsToPiece:
        return said::OutputLeadsToPiece;
    case SetProblem::Busy:
        return said::SetBusy;
    case SetProblem::NotPutRight:
        return said::SetNotPutRight;
    }
    return "";
}

void PrintPiece(std::FILE* Output, const PieceReport& Piece, UserText Verdict)
{
    PrintTo(Output, "%03d %s", Piece.Number, Piece.Path.c_str());
    if (Piece.Length >= 0)
        PrintText(Output, said::CheckPieceLength, static_cast<long long>(Piece.Length));
    WriteText(Output, ": ");
    WriteText(Output, Verdict);
    if (!Piece.Detail.empty()) PrintTo(Output, " (%s)", Piece.Detail.c_str());
    WriteText(Output, "\n");
}

// What the sums file allowed: every byte checked, only the headers, or
// nothing trusted.
void PrintSums(std::FILE* Output, std::FILE* Errors, const SetReport& Report)
{
    const SetSums& Sums = Report.Sums;
    switch (Sums.State) {
    case SumsState::Absent:
        PrintText(Output, said::SumsAbsent, Sums.Path.c_str());
        return;
    case SumsState::Usable:
        PrintText(Output, said::SumsUsable, Sums.Path.c_str());
        if (Report.JoinedMismatch) PrintText(Errors, said::SumsJoinedMismatch, Sums.Path.c_str());
        return;
    case SumsState::Unreadable:
        PrintText(Errors, said::SumsUnreadable, Sums.Path.c_str(), Sums.Detail.c_str());
        return;
    case SumsState::Damaged:
    case SumsState::Foreign:
        PrintText(Errors, said::SumsDamaged, Sums.Path.c_str(), Sums.Detail.c_str());
        return;
    }
}

// A temporary that no record accounts for, with what it holds.
void PrintTemporary(std::FILE* Output, const TemporaryReport& Temporary)
{
    PrintText(Output, said::TemporaryFound, Temporary.Path.c_str());
    if (Temporary.Header.HasMagic && Temporary.Header.FieldsWellFormed)
        PrintText(Output, said::TemporaryHoldsPiece, int(Temporary.Header.PieceNumber),
            int(Temporary.Header.PieceCount), Temporary.Header.NameTail.c_str());
    else if (Temporary.Sums)
        WriteText(Output, said::TemporaryHoldsSums);
    WriteText(Output, said::TemporaryNotRead);
}

} // namespace

int CheckCommand(const std::string& FirstPiece, std::FILE* Output, std::FILE* Errors)
{
    const CheckResult Checked = CheckSetCommand(*MakeSystemFiles(), FirstPiece);
    const SetReport& Report = Checked.Report;
    if (!Checked.Recovered.empty()) PrintTo(Errors, "%s\n", Checked.Recovered.c_str());
    if (!Report.Output.empty()) {
        PrintText(
            Output, said::CheckJoinedFile, Report.Output.c_str(), int(Report.First.PieceCount));
    }
    if (Report.Problem != SetProblem::None) {
        PrintTo(Errors, "%s: %s%s%s\n", FirstPiece.c_str(),
            std::string(std::string_view(Describe(Report.Problem))).c_str(),
            Report.Detail.empty() ? "" : ": ", Report.Detail.c_str());
    }
    for (const PieceReport& Piece : Report.Pieces)
        PrintPiece(Output, Piece, Describe(Piece.Problem));
    if (Report.Extra)
        PrintPiece(Output, *Report.Extra,
            Report.Extra->Problem == PieceProblem::Damaged ? said::ExtraPieceDamaged
                                                           : said::ExtraPiece);
    for (const PieceReport& Piece : Report.Beyond)
        PrintPiece(Output, Piece, Describe(Piece.Problem));
    if (Report.Problem == SetProblem::None || Report.Problem == SetProblem::OutputLeadsToPiece)
        PrintSums(Output, Errors, Report);
    for (const TemporaryReport& Temporary : Report.Temporaries)
        PrintTemporary(Output, Temporary);
    if (Report.JoinWouldSucceed()) {
        WriteText(Output, said::JoinWouldSucceed);
        return Code(ExitStatus::Success);
    }
    WriteText(Output, said::JoinWouldFail);
    return Code(ExitStatus::Failure);
}

} // namespace fettarola
