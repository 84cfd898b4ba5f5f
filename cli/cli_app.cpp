#include "cli/cli_app.h"

#include "cli/check_report.h"
#include "cli/console_host.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "commands/command_texts.h"
#include "commands/commands.h"
#include "commands/piece_size.h"
#include "engine/assemble_file.h"
#include "engine/piece_header.h"
#include "engine/split_file.h"
#include "host/failures.h"
#include "system/console.h"
#include "system/system_files.h"

#include <cerrno>
#include <charconv>
#include <optional>

namespace fettarola {

namespace {

int UsageError(std::FILE* Errors, const std::string& Why)
{
    PrintTo(Errors, "fettarola-cli: %s\nUsa 'fettarola-cli --help' per l'aiuto.\n", Why.c_str());
    return Code(ExitStatus::Usage);
}

struct CommandLine {
    std::string Command;
    std::string Path;
    std::optional<std::string> Size;
    std::optional<std::string> Pieces;
    std::optional<std::string> Into;
    std::optional<std::string> Name; // split -: the name the stream stands for
    bool Yes = false;
    bool Force = false;
    bool ToStandardOutput = false; // join --stdout
};

// An option that takes a value, as "--name VALUE" or "--name=VALUE". Returns
// false when Word is not that option; Why tells of a missing value.
bool TakeValue(const std::vector<std::string>& Arguments, std::size_t& At, std::string_view Name,
    std::optional<std::string>& Value, std::string& Why)
{
    const std::string& Word = Arguments[At];
    if (Word.size() > Name.size() && Word.starts_with(Name) && Word[Name.size()] == '=') {
        Value = Word.substr(Name.size() + 1);
        return true;
    }
    if (Word != Name) return false;
    if (At + 1 >= Arguments.size()) {
        Why = std::string(Name) + " vuole un valore";
        return true;
    }
    Value = Arguments[++At];
    return true;
}

// Returns an empty text when the words are well formed, the reason
// otherwise.
std::string Parse(const std::vector<std::string>& Arguments, CommandLine& Line)
{
    Line.Command = Arguments[0];
    const bool Splits = Line.Command == "split";
    const bool Joins = Line.Command == "join";
    bool PathSeen = false;
    bool OptionsEnded = false;
    std::string Why;
    for (std::size_t At = 1; At < Arguments.size() && Why.empty(); ++At) {
        const std::string& Word = Arguments[At];
        // "-" alone is standard input, as GNU split reads it.
        const bool IsOption = !OptionsEnded && Word.starts_with("-") && Word.size() > 1;
        if (IsOption && Word == "--") {
            OptionsEnded = true;
        } else if (IsOption && Splits && TakeValue(Arguments, At, "--size", Line.Size, Why)) {
        } else if (IsOption && Splits && TakeValue(Arguments, At, "--pieces", Line.Pieces, Why)) {
        } else if (IsOption && (Splits || Joins)
            && TakeValue(Arguments, At, "--into", Line.Into, Why)) {
        } else if (IsOption && Splits && TakeValue(Arguments, At, "--name", Line.Name, Why)) {
        } else if (IsOption && Joins && (Word == "--stdout" || Word == "-c")) {
            Line.ToStandardOutput = true;
        } else if (IsOption && Joins && Word == "--yes") {
            Line.Yes = true;
        } else if (IsOption && Splits && Word == "--force") {
            Line.Force = true;
        } else if (IsOption) {
            return "opzione sconosciuta per " + Line.Command + ": " + Word;
        } else if (PathSeen) {
            return "troppi argomenti per " + Line.Command;
        } else {
            Line.Path = Word;
            PathSeen = true;
        }
    }
    if (!Why.empty()) return Why;
    if (!PathSeen) return Line.Command + " vuole il nome di un file";
    if (Line.Size && Line.Pieces) return "--size e --pieces non vanno insieme";
    const bool FromStream = Splits && Line.Path == "-";
    if (FromStream && !Line.Name)
        return "split - vuole --name NOME: il nome che avrebbe il file letto dallo standard input";
    if (FromStream && Line.Pieces)
        return "--pieces non vale per lo standard input, di cui la lunghezza non è nota";
    if (!FromStream && Line.Name) return "--name vale solo per split - (lo standard input)";
    if (Line.ToStandardOutput && Line.Into) return "--stdout e --into non vanno insieme";
    return {};
}

std::optional<int> ParseCount(const std::string& Text)
{
    int Count = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Count);
    if (Error != std::errc() || End != Text.data() + Text.size() || Count < 1
        || Count > MaxPieceCount)
        return std::nullopt;
    return Count;
}

// Tells the final result: a success on Output, a failure on Errors.
int Finish(const CommandResult& Result, std::FILE* Output, std::FILE* Errors)
{
    if (!Result.Message.empty())
        PrintTo(Result.Done ? Output : Errors, "%s\n", Result.Message.c_str());
    return Code(Result.Done ? ExitStatus::Success : ExitStatus::Failure);
}

// split -: the bytes come down a pipe; typed at a terminal they would
// never end as the user means them to.
int SplitStandardInput(const CommandLine& Line, std::int64_t PieceSize, ConsoleHost& Host,
    std::FILE* Output, std::FILE* Errors, std::FILE* Input)
{
    if (Input != nullptr && IsTerminal(Input)) {
        PrintTo(Errors,
            "fettarola-cli: lo standard input è un terminale: split - legge i dati da una pipe "
            "o da un file ('... | fettarola-cli split - --name NOME')\n");
        return Code(ExitStatus::Usage);
    }
    const std::unique_ptr<ReadFile> Stream = OpenStandardInput();
    const bool Done = SplitStreamInto(Host, *Stream, *Line.Name, PieceSize, Line.Into.value_or(""));
    Host.EndProgress();
    return Finish(
        { Done, std::string(Done ? texts::SplitDoneMenu : texts::SplitFailed) }, Output, Errors);
}

int Split(const CommandLine& Line, std::FILE* Output, std::FILE* Errors, std::FILE* Input)
{
    std::int64_t PieceSize = std::int64_t(DefaultKilobytes) * 1024;
    if (Line.Size) {
        const auto Parsed = ParsePieceSize(*Line.Size);
        if (!Parsed)
            return UsageError(Errors,
                "grandezza non valida: " + *Line.Size + " (" + std::string(texts::AcceptedSizes)
                    + ")");
        PieceSize = *Parsed;
    }
    if (Line.Pieces) {
        const auto Count = ParseCount(*Line.Pieces);
        if (!Count)
            return UsageError(
                Errors, "numero di pezzi non valido: " + *Line.Pieces + " (da 1 a 999)");
        // The source's length gives the size; a source that cannot be read is
        // left for the split to report.
        try {
            PieceSize = PieceSizeForCount(MakeSystemFiles()->OpenRead(Line.Path)->Length(), *Count);
        } catch (const HostFailure&) {
            PieceSize = SmallestPieceSize;
        }
        if (PieceSize < SmallestPieceSize) {
            PrintTo(Errors,
                "fettarola-cli: il file è troppo piccolo per %d pezzi: ogni pezzo contiene "
                "almeno %lld byte\n",
                *Count, static_cast<long long>(SmallestPieceSize));
            return Code(ExitStatus::Failure);
        }
    }
    // A split asks only whether to replace another file's set, which it
    // does only when told to.
    ConsoleHost Host(Line.Force ? QuestionPolicy::AnswerYes : QuestionPolicy::AnswerNo, Errors,
        Input, "--force");
    if (Line.Path == "-") return SplitStandardInput(Line, PieceSize, Host, Output, Errors, Input);
    PieceEngine Engine;
    const CommandResult Result
        = SplitCommand(Host, Engine, Line.Path, PieceSize, Entry::Terminal, Line.Into.value_or(""));
    Host.EndProgress();
    return Finish(Result, Output, Errors);
}

// join --stdout: the joined bytes are the only thing on standard output,
// checked piece by piece against the sums as they go; nothing is asked.
int JoinToStandardOutput(const CommandLine& Line, std::FILE* Errors)
{
    ConsoleHost Host(QuestionPolicy::AnswerNo, Errors, nullptr);
    if (!EndsInFirstPiece(Line.Path)) {
        Host.ShowMessage(std::string(texts::WrongNameMenu), MessageKind::WarningMessage,
            std::string(texts::WrongNameTitle));
        return Code(ExitStatus::Failure);
    }
    const std::unique_ptr<WrittenFile> Out = OpenStandardOutput();
    const bool Done = AssembleFileTo(Host, Line.Path, *Out);
    Host.EndProgress();
    if (!Done) PrintTo(Errors, "%s\n", std::string(texts::JoinFailed).c_str());
    return Code(Done ? ExitStatus::Success : ExitStatus::Failure);
}

int Join(const CommandLine& Line, std::FILE* Output, std::FILE* Errors, std::FILE* Input)
{
    if (Line.ToStandardOutput) return JoinToStandardOutput(Line, Errors);
    ConsoleHost Host(
        Line.Yes ? QuestionPolicy::AnswerYes : QuestionPolicy::AskTerminal, Errors, Input);
    PieceEngine Engine;
    const CommandResult Result
        = JoinCommand(Host, Engine, Line.Path, Entry::Terminal, Line.Into.value_or(""));
    Host.EndProgress();
    return Finish(Result, Output, Errors);
}

} // namespace

int RunCli(const std::vector<std::string>& Arguments, std::FILE* Output, std::FILE* Errors,
    std::FILE* Input)
{
    if (Arguments.empty()) return UsageError(Errors, "manca il comando (split, join o check)");
    if (Arguments[0] == "--help" || Arguments[0] == "-h" || Arguments[0] == "help") {
        WriteText(Output, HelpText);
        return Code(ExitStatus::Success);
    }
    if (Arguments[0] == "--version") {
        WriteText(Output, VersionText);
        return Code(ExitStatus::Success);
    }
    if (Arguments[0] != "split" && Arguments[0] != "join" && Arguments[0] != "check")
        return UsageError(Errors, "comando sconosciuto: " + Arguments[0]);
    CommandLine Line;
    if (const std::string Why = Parse(Arguments, Line); !Why.empty())
        return UsageError(Errors, Why);
    try {
        if (Line.Command == "split") return Split(Line, Output, Errors, Input);
        if (Line.Command == "join") return Join(Line, Output, Errors, Input);
        return CheckCommand(Line.Path, Output, Errors);
    } catch (const Interrupted& Stop) {
        PrintTo(Errors, "fettarola-cli: interrotto\n");
        return 128 + Stop.Signal;
    }
}

int FinishOutput(int Status, std::FILE* Output, std::FILE* Errors)
{
    errno = 0;
    if (std::fflush(Output) != 0 || std::ferror(Output)) {
        const int Error = errno;
        PrintTo(Errors, "fettarola-cli: errore di scrittura sullo standard output%s%s\n",
            Error != 0 ? ": " : "", Error != 0 ? FailureReason(KindFromErrno(Error)).c_str() : "");
        Status = Code(ExitStatus::Failure);
    }
    if (std::fflush(Errors) != 0 || std::ferror(Errors)) Status = Code(ExitStatus::Failure);
    return Status;
}

} // namespace fettarola
