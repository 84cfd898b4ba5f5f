// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/check_report.h"

#include "cli/exit_status.h"
#include "engine/set_check.h"
#include "system/console.h"
#include "system/system_files.h"

namespace fettarola {

namespace {

const char* Describe(PieceProblem Problem)
{
    switch (Problem) {
    case PieceProblem::None:
        return "ok";
    case PieceProblem::Unreadable:
        return "mancante o illeggibile: l'unione si fermerebbe qui";
    case PieceProblem::NotSplit:
        return "non è un pezzo (intestazione SPLITIT assente): l'unione si fermerebbe qui";
    case PieceProblem::OutOfSequence:
        return "fuori sequenza: l'unione si fermerebbe qui";
    case PieceProblem::DamagedHeader:
        return "intestazione danneggiata (numeri con caratteri non validi): l'unione si "
               "fermerebbe qui";
    case PieceProblem::OtherSet:
        return "di un'altra suddivisione (numero di pezzi o finale del nome diversi): "
               "l'unione si fermerebbe qui";
    case PieceProblem::WrongLength:
        return "lunghezza che non si accorda con la suddivisione (incompleto o danneggiato): "
               "l'unione si fermerebbe qui";
    case PieceProblem::BeyondCount:
        return "oltre il numero dei pezzi, resto di un'altra suddivisione: l'unione lo ignora";
    case PieceProblem::NotInSums:
        return "non compare nel file delle somme, non si può verificare: l'unione si fermerebbe "
               "qui";
    case PieceProblem::Damaged:
        return "danneggiato (il contenuto non corrisponde alla sua somma): l'unione si "
               "fermerebbe qui";
    }
    return "";
}

const char* Describe(SetProblem Problem)
{
    switch (Problem) {
    case SetProblem::None:
        return "";
    case SetProblem::FirstUnreadable:
        return "il primo pezzo non si può leggere";
    case SetProblem::FirstNotSplit:
        return "questo non è un file suddiviso (intestazione SPLITIT assente)";
    case SetProblem::NotFirstPiece:
        return "questo non è il primo file della sequenza (il suo numero non è 000)";
    case SetProblem::FirstDamaged:
        return "intestazione danneggiata (numeri con caratteri non validi)";
    case SetProblem::CannotBeJoined:
        return "il primo pezzo non indica un file che si possa ricomporre";
    case SetProblem::TailNotSpelled:
        return "il nome del file ricomposto conterrebbe un carattere che questo sistema non sa "
               "scrivere in un nome di file";
    case SetProblem::OutputLeadsToPiece:
        return "il file ricomposto prenderebbe il posto di uno dei pezzi";
    }
    return "";
}

void PrintPiece(std::FILE* Output, const PieceReport& Piece, const char* Verdict)
{
    PrintTo(Output, "%03d %s", Piece.Number, Piece.Path.c_str());
    if (Piece.Length >= 0) PrintTo(Output, " (%lld byte)", static_cast<long long>(Piece.Length));
    PrintTo(Output, ": %s", Verdict);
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
        PrintTo(Output,
            "Somme: nessun file %s; controllate solo le intestazioni, non il contenuto.\n",
            Sums.Path.c_str());
        return;
    case SumsState::Usable:
        PrintTo(
            Output, "Somme: %s; ogni pezzo letto per intero e confrontato.\n", Sums.Path.c_str());
        if (Report.JoinedMismatch)
            PrintTo(Errors,
                "%s: i pezzi corrispondono alle loro somme, ma non alla somma del file "
                "ricomposto: il file delle somme è danneggiato\n",
                Sums.Path.c_str());
        return;
    case SumsState::Unreadable:
        PrintTo(Errors, "%s: il file delle somme non si può leggere (%s); l'unione si fermerebbe\n",
            Sums.Path.c_str(), Sums.Detail.c_str());
        return;
    case SumsState::Damaged:
    case SumsState::Foreign:
        PrintTo(Errors, "%s: il file delle somme %s; l'unione si fermerebbe\n", Sums.Path.c_str(),
            Sums.Detail.c_str());
        return;
    }
}

// A temporary, with what it holds: an earlier set's piece can be given its
// name back, the rest removed, once no split or join runs there.
void PrintTemporary(std::FILE* Output, const TemporaryReport& Temporary)
{
    PrintTo(Output, "%s: file temporaneo di una suddivisione o ricomposizione interrotta",
        Temporary.Path.c_str());
    if (Temporary.Header.HasMagic && Temporary.Header.FieldsWellFormed)
        PrintTo(Output, ", contiene il pezzo %03d di %03d di un file che termina con \"%s\"",
            int(Temporary.Header.PieceNumber), int(Temporary.Header.PieceCount),
            Temporary.Header.NameTail.c_str());
    else if (Temporary.Sums)
        PrintTo(Output, ", contiene le somme di una suddivisione");
    PrintTo(Output,
        "; se nessuna operazione è in corso, si può rinominare per recuperarlo o eliminare\n");
}

} // namespace

int CheckCommand(const std::string& FirstPiece, std::FILE* Output, std::FILE* Errors)
{
    const SetReport Report = CheckSet(*MakeSystemFiles(), FirstPiece);
    if (!Report.Output.empty()) {
        PrintTo(Output, "File ricomposto: %s\nPezzi: %d\n", Report.Output.c_str(),
            int(Report.First.PieceCount));
    }
    if (Report.Problem != SetProblem::None) {
        PrintTo(Errors, "%s: %s%s%s\n", FirstPiece.c_str(), Describe(Report.Problem),
            Report.Detail.empty() ? "" : ": ", Report.Detail.c_str());
    }
    for (const PieceReport& Piece : Report.Pieces)
        PrintPiece(Output, Piece, Describe(Piece.Problem));
    if (Report.Extra)
        PrintPiece(Output, *Report.Extra,
            Report.Extra->Problem == PieceProblem::Damaged
                ? "pezzo aggiuntivo di sola intestazione, danneggiato; l'unione lo ignora"
                : "pezzo aggiuntivo di sola intestazione, l'unione lo ignora");
    for (const PieceReport& Piece : Report.Beyond)
        PrintPiece(Output, Piece, Describe(Piece.Problem));
    if (Report.Problem == SetProblem::None || Report.Problem == SetProblem::OutputLeadsToPiece)
        PrintSums(Output, Errors, Report);
    for (const TemporaryReport& Temporary : Report.Temporaries)
        PrintTemporary(Output, Temporary);
    if (Report.JoinWouldSucceed()) {
        PrintTo(Output, "L'unione riuscirebbe.\n");
        return Code(ExitStatus::Success);
    }
    PrintTo(Output, "L'unione non riuscirebbe.\n");
    return Code(ExitStatus::Failure);
}

} // namespace fettarola
