#include "cli/cli_app.h"

#include "cli/check_report.h"
#include "cli/console_host.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "commands/command_texts.h"
#include "commands/commands.h"
#include "commands/piece_size.h"
#include "engine/piece_header.h"
#include "engine/sums_file.h"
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
    bool Yes = false;
    bool Force = false;
    bool Quiet = false;
    bool Verbose = false;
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
        const bool IsOption = !OptionsEnded && Word.starts_with("-") && Word.size() > 1;
        if (IsOption && Word == "--") {
            OptionsEnded = true;
        } else if (IsOption && Splits && TakeValue(Arguments, At, "--size", Line.Size, Why)) {
        } else if (IsOption && Splits && TakeValue(Arguments, At, "--pieces", Line.Pieces, Why)) {
        } else if (IsOption && (Splits || Joins)
            && TakeValue(Arguments, At, "--into", Line.Into, Why)) {
        } else if (IsOption && Joins && Word == "--yes") {
            Line.Yes = true;
        } else if (IsOption && Splits && Word == "--force") {
            Line.Force = true;
        } else if (IsOption && (Splits || Joins) && (Word == "--quiet" || Word == "-q")) {
            Line.Quiet = true;
        } else if (IsOption && (Splits || Joins) && (Word == "--verbose" || Word == "-v")) {
            Line.Verbose = true;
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

// What a split that succeeded made: how many pieces, and the first and last
// by the names the user will look for.
std::string SplitSuccess(const std::vector<std::string>& Made)
{
    std::vector<std::string> Pieces;
    for (const std::string& Name : Made) {
        if (!Name.ends_with(SumsExtension)) Pieces.push_back(Name);
    }
    if (Pieces.empty()) return std::string(texts::SplitDoneMenu);
    return "Operazione completata correttamente. Il file è stato suddiviso in "
        + std::to_string(Pieces.size()) + " pezzi, da '" + Pieces.front() + "' a '" + Pieces.back()
        + "'.";
}

std::string JoinSuccess(const std::vector<std::string>& Made)
{
    if (Made.empty()) return std::string(texts::JoinDoneMenu);
    return "File ricomposto in '" + Made.back() + "'.";
}

// Tells the final result on Errors: stdout is left to data. A success says
// what was made, unless the user asked for quiet.
int Finish(const CommandResult& Result, const std::string& Success, const CommandLine& Line,
    std::FILE* Errors)
{
    if (Result.Done && !Line.Quiet)
        PrintTo(Errors, "%s\n", Success.c_str());
    else if (!Result.Done && !Result.Message.empty())
        PrintTo(Errors, "%s\n", Result.Message.c_str());
    return Code(Result.Done ? ExitStatus::Success : ExitStatus::Failure);
}

FileNaming NamingOf(const CommandLine& Line)
{
    return Line.Verbose ? FileNaming::Verbose : FileNaming::Silent;
}

int Split(const CommandLine& Line, std::FILE* Errors, std::FILE* Input)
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
        Input, "--force", NamingOf(Line));
    PieceEngine Engine;
    const CommandResult Result
        = SplitCommand(Host, Engine, Line.Path, PieceSize, Entry::Terminal, Line.Into.value_or(""));
    Host.EndProgress();
    return Finish(Result, SplitSuccess(Host.Made()), Line, Errors);
}

int Join(const CommandLine& Line, std::FILE* Errors, std::FILE* Input)
{
    ConsoleHost Host(Line.Yes ? QuestionPolicy::AnswerYes : QuestionPolicy::AskTerminal, Errors,
        Input, "--yes", NamingOf(Line));
    PieceEngine Engine;
    const CommandResult Result
        = JoinCommand(Host, Engine, Line.Path, Entry::Terminal, Line.Into.value_or(""));
    Host.EndProgress();
    return Finish(Result, JoinSuccess(Host.Made()), Line, Errors);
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
        if (Line.Command == "split") return Split(Line, Errors, Input);
        if (Line.Command == "join") return Join(Line, Errors, Input);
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
