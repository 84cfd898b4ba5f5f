#include "cli/check_report.h"

#include "cli/exit_status.h"
#include "engine/set_check.h"
#include "host/console.h"
#include "host/system_files.h"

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
        PrintPiece(
            Output, *Report.Extra, "pezzo aggiuntivo di sola intestazione, l'unione lo ignora");
    for (const PieceReport& Piece : Report.Beyond)
        PrintPiece(Output, Piece, Describe(Piece.Problem));
    if (Report.JoinWouldSucceed()) {
        PrintTo(Output, "L'unione riuscirebbe.\n");
        return Code(ExitStatus::Success);
    }
    PrintTo(Output, "L'unione non riuscirebbe.\n");
    return Code(ExitStatus::Failure);
}

} // namespace fettarola
