#include "cli/cli_app.h"

#include "cli/console_host.h"
#include "engine/assemble_file.h"
#include "engine/command_texts.h"
#include "engine/set_check.h"
#include "engine/split_file.h"
#include "host/failures.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>

namespace fettarola {

namespace {

constexpr std::int32_t DefaultSize = 1900;
constexpr std::int32_t SmallestSize = 10;
constexpr std::int32_t LargestSize = std::numeric_limits<std::int32_t>::max() / 1024;

constexpr const char* HelpText
    = "Uso:\n"
      "  fettarola-cli split FILE [--size KB]\n"
      "      Suddivide FILE in pezzi di KB kilobyte di dati ciascuno (1 Kb = 1024 byte),\n"
      "      accanto al file, con nomi che terminano con 000, 001, ...\n"
      "      KB è un numero intero da 10 a 2097151; se manca vale 1900.\n"
      "      Le grandezze abituali vanno da 100 a 1900, a passi di 100.\n"
      "  fettarola-cli join PRIMO_PEZZO [--yes]\n"
      "      Ricompone il file dal primo pezzo, quello che termina con 000.\n"
      "      Senza --yes la conferma è chiesta sul terminale; senza terminale la risposta\n"
      "      è No.\n"
      "  fettarola-cli check PRIMO_PEZZO\n"
      "      Legge le intestazioni dei pezzi senza scrivere nulla e dice, pezzo per pezzo,\n"
      "      che cosa troverebbe l'unione.\n"
      "  fettarola-cli --help\n"
      "      Mostra questo aiuto.\n"
      "\n"
      "Stato di uscita: 0 se riesce, 1 se rifiutato o fallito, 2 per un errore d'uso.\n"
      "I messaggi vanno sullo standard error; l'avanzamento vi compare solo se è un\n"
      "terminale.\n";

int UsageError(std::FILE* Errors, const std::string& Why)
{
    std::fprintf(
        Errors, "fettarola-cli: %s\nUsa 'fettarola-cli --help' per l'aiuto.\n", Why.c_str());
    return ExitUsage;
}

std::optional<std::int32_t> ParseSize(const std::string& Text)
{
    if (Text.empty() || Text.size() > 10) return std::nullopt;
    std::int64_t Value = 0;
    for (const char Digit : Text) {
        if (Digit < '0' || Digit > '9') return std::nullopt;
        Value = Value * 10 + (Digit - '0');
    }
    if (Value < SmallestSize || Value > LargestSize) return std::nullopt;
    return std::int32_t(Value);
}

struct CommandLine {
    std::string Command;
    std::string Path;
    std::optional<std::string> Size;
    bool Yes = false;
};

// Returns an empty text when the words are well formed, the reason
// otherwise.
std::string Parse(const std::vector<std::string>& Arguments, CommandLine& Line)
{
    Line.Command = Arguments[0];
    bool PathSeen = false;
    bool OptionsEnded = false;
    for (std::size_t At = 1; At < Arguments.size(); ++At) {
        const std::string& Word = Arguments[At];
        const bool IsOption = !OptionsEnded && Word.starts_with("-") && Word.size() > 1;
        if (IsOption && Word == "--") {
            OptionsEnded = true;
        } else if (IsOption && Word == "--size" && Line.Command == "split") {
            if (At + 1 >= Arguments.size()) return "--size vuole un numero di kilobyte";
            Line.Size = Arguments[++At];
        } else if (IsOption && Word.starts_with("--size=") && Line.Command == "split") {
            Line.Size = Word.substr(7);
        } else if (IsOption && Word == "--yes" && Line.Command == "join") {
            Line.Yes = true;
        } else if (IsOption) {
            return "opzione sconosciuta per " + Line.Command + ": " + Word;
        } else if (PathSeen) {
            return "troppi argomenti per " + Line.Command;
        } else {
            Line.Path = Word;
            PathSeen = true;
        }
    }
    if (!PathSeen) return Line.Command + " vuole il nome di un file";
    return {};
}

int Split(const CommandLine& Line, std::FILE* Output, std::FILE* Errors, std::FILE* Input)
{
    std::int32_t Size = DefaultSize;
    if (Line.Size) {
        const auto Parsed = ParseSize(*Line.Size);
        if (!Parsed)
            return UsageError(Errors,
                "grandezza non valida: " + *Line.Size + " (un numero intero da 10 a 2097151)");
        Size = *Parsed;
    }
    ConsoleHost Host(QuestionPolicy::AskTerminal, Errors, Input);
    const bool Done = SplitFile(Host, Line.Path, Size);
    Host.EndProgress();
    if (!Done) {
        std::fprintf(Errors, "%s\n", texts::SplitFailed.data());
        return ExitFailure;
    }
    std::fprintf(Output, "%s\n", texts::SplitDoneMenu.data());
    return ExitSuccess;
}

int Join(const CommandLine& Line, std::FILE* Output, std::FILE* Errors, std::FILE* Input)
{
    ConsoleHost Host(
        Line.Yes ? QuestionPolicy::AnswerYes : QuestionPolicy::AskTerminal, Errors, Input);
    if (!EndsInFirstPiece(Line.Path)) {
        Host.ShowMessage(std::string(texts::WrongNameButton), MessageKind::WarningMessage,
            std::string(texts::WrongNameTitle));
        return ExitFailure;
    }
    const bool Done = AssembleFile(Host, Line.Path);
    Host.EndProgress();
    if (!Done) {
        std::fprintf(Errors, "%s\n", texts::JoinFailed.data());
        return ExitFailure;
    }
    std::fprintf(Output, "%s\n", texts::JoinDoneMenu.data());
    return ExitSuccess;
}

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
    case SetProblem::OutputLeadsToPiece:
        return "il file ricomposto prenderebbe il posto di uno dei pezzi";
    }
    return "";
}

void PrintPiece(std::FILE* Output, const PieceReport& Piece, const char* Verdict)
{
    std::fprintf(Output, "%03d %s", Piece.Number, Piece.Path.c_str());
    if (Piece.Length >= 0)
        std::fprintf(Output, " (%lld byte)", static_cast<long long>(Piece.Length));
    std::fprintf(Output, ": %s", Verdict);
    if (!Piece.Detail.empty()) std::fprintf(Output, " (%s)", Piece.Detail.c_str());
    std::fputc('\n', Output);
}

int Check(const CommandLine& Line, std::FILE* Output, std::FILE* Errors)
{
    PosixFiles Files;
    const SetReport Report = CheckSet(Files, Line.Path);
    if (!Report.Output.empty()) {
        std::fprintf(Output, "File ricomposto: %s\nPezzi: %d\n", Report.Output.c_str(),
            int(Report.First.PieceCount));
    }
    if (Report.Problem != SetProblem::None) {
        std::fprintf(Errors, "%s: %s%s%s\n", Line.Path.c_str(), Describe(Report.Problem),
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
        std::fprintf(Output, "L'unione riuscirebbe.\n");
        return ExitSuccess;
    }
    std::fprintf(Output, "L'unione non riuscirebbe.\n");
    return ExitFailure;
}

} // namespace

int RunCli(const std::vector<std::string>& Arguments, std::FILE* Output, std::FILE* Errors,
    std::FILE* Input)
{
    if (Arguments.empty()) return UsageError(Errors, "manca il comando (split, join o check)");
    if (Arguments[0] == "--help" || Arguments[0] == "-h" || Arguments[0] == "help") {
        std::fputs(HelpText, Output);
        return ExitSuccess;
    }
    if (Arguments[0] != "split" && Arguments[0] != "join" && Arguments[0] != "check")
        return UsageError(Errors, "comando sconosciuto: " + Arguments[0]);
    CommandLine Line;
    if (const std::string Why = Parse(Arguments, Line); !Why.empty())
        return UsageError(Errors, Why);
    try {
        if (Line.Command == "split") return Split(Line, Output, Errors, Input);
        if (Line.Command == "join") return Join(Line, Output, Errors, Input);
        return Check(Line, Output, Errors);
    } catch (const Interrupted& Stop) {
        std::fprintf(Errors, "fettarola-cli: interrotto\n");
        return 128 + Stop.Signal;
    }
}

int FinishOutput(int Status, std::FILE* Output, std::FILE* Errors)
{
    errno = 0;
    if (std::fflush(Output) != 0 || std::ferror(Output)) {
        const int Error = errno;
        std::fprintf(Errors, "fettarola-cli: errore di scrittura sullo standard output%s%s\n",
            Error != 0 ? ": " : "", Error != 0 ? FailureReason(KindFromErrno(Error)).c_str() : "");
        Status = ExitFailure;
    }
    if (std::fflush(Errors) != 0 || std::ferror(Errors)) Status = ExitFailure;
    return Status;
}

} // namespace fettarola
