// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/cli_app.h"

#include "cli/check_report.h"
#include "cli/cli_texts.h"
#include "cli/console_host.h"
#include "cli/exit_status.h"
#include "cli/formatted_text.h"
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

namespace said = texts::cli;

int UsageError(std::FILE* Errors, const std::string& Why)
{
    PrintText(Errors, said::UsageError, Why.c_str());
    return Code(ExitStatus::Usage);
}

enum class Want { Run, Help, Version };

struct CommandLine {
    std::string Command;
    std::string Path;
    std::optional<std::string> Size;
    std::optional<std::string> Bytes;
    std::optional<std::string> Pieces;
    std::optional<std::string> Into;
    std::optional<std::string> Name;
    bool Yes = false;
    bool Force = false;
    bool Quiet = false;
    bool Verbose = false;
    bool Stdout = false;
    Want Wanted = Want::Run;
};

// Which commands take an option: one bit each.
constexpr unsigned Splits = 1;
constexpr unsigned Joins = 2;
constexpr unsigned Checks = 4;
constexpr unsigned Every = Splits | Joins | Checks;

// An option as GNU getopt_long reads it: "-b 1m", "-b1m", "--bytes 1m",
// "--bytes=1m"; flags may be bundled ("-qf").
struct OptionRule {
    char Short; // 0: long form only
    std::string_view Long;
    unsigned Commands;
    std::optional<std::string> CommandLine::*Value; // null for a flag
    bool CommandLine::*Flag;
};

constexpr OptionRule Rules[] = {
    { 'b', "--bytes", Splits, &CommandLine::Bytes, nullptr },
    { 0, "--size", Splits, &CommandLine::Size, nullptr },
    { 'n', "--pieces", Splits, &CommandLine::Pieces, nullptr },
    { 't', "--into", Splits | Joins, &CommandLine::Into, nullptr },
    { 0, "--name", Splits, &CommandLine::Name, nullptr },
    { 'f', "--force", Splits, nullptr, &CommandLine::Force },
    { 'y', "--yes", Joins, nullptr, &CommandLine::Yes },
    { 'c', "--stdout", Joins, nullptr, &CommandLine::Stdout },
    { 'q', "--quiet", Splits | Joins, nullptr, &CommandLine::Quiet },
    { 'v', "--verbose", Splits | Joins, nullptr, &CommandLine::Verbose },
    { 'h', "--help", Every, nullptr, nullptr },
    { 0, "--version", Every, nullptr, nullptr },
};

unsigned CommandBit(const std::string& Command)
{
    return Command == "split" ? Splits : Command == "join" ? Joins : Checks;
}

// Takes the option Rule, as Typed, with its value when it has one: Attached
// ("--into=X", "-tX") or else the next word. Returns the reason when it
// cannot.
std::string TakeOption(const OptionRule& Rule, const std::string& Typed,
    std::optional<std::string> Attached, const std::vector<std::string>& Arguments, std::size_t& At,
    CommandLine& Line)
{
    if ((Rule.Commands & CommandBit(Line.Command)) == 0)
        return Formatted(said::UnknownOption, Line.Command.c_str(), Typed.c_str());
    if (Rule.Long == "--help") {
        Line.Wanted = Want::Help;
        return {};
    }
    if (Rule.Long == "--version") {
        Line.Wanted = Want::Version;
        return {};
    }
    if (Rule.Flag != nullptr) {
        if (Attached) return Formatted(said::FlagTakesNoValue, Typed.c_str());
        Line.*Rule.Flag = true;
        return {};
    }
    if (!Attached) {
        if (At + 1 >= Arguments.size()) return Formatted(said::OptionNeedsValue, Typed.c_str());
        Attached = Arguments[++At];
    }
    Line.*Rule.Value = *Attached;
    return {};
}

// Returns an empty text when the words are well formed, the reason
// otherwise. --help and --version end the reading where they stand.
std::string Parse(const std::vector<std::string>& Arguments, CommandLine& Line)
{
    Line.Command = Arguments[0];
    bool PathSeen = false;
    bool OptionsEnded = false;
    for (std::size_t At = 1; At < Arguments.size() && Line.Wanted == Want::Run; ++At) {
        const std::string& Word = Arguments[At];
        std::string Why;
        if (OptionsEnded || !Word.starts_with("-") || Word.size() == 1) {
            if (PathSeen) return Formatted(said::TooManyArguments, Line.Command.c_str());
            Line.Path = Word;
            PathSeen = true;
        } else if (Word == "--") {
            OptionsEnded = true;
        } else if (Word.starts_with("--")) {
            const std::size_t Equals = Word.find('=');
            const std::string Name = Word.substr(0, Equals);
            const OptionRule* Found = nullptr;
            for (const OptionRule& Rule : Rules) {
                if (Rule.Long == Name) Found = &Rule;
            }
            if (Found == nullptr)
                return Formatted(said::UnknownOption, Line.Command.c_str(), Word.c_str());
            std::optional<std::string> Attached;
            if (Equals != std::string::npos) Attached = Word.substr(Equals + 1);
            Why = TakeOption(*Found, Name, Attached, Arguments, At, Line);
        } else {
            // A bundle of short options; one that takes a value takes the rest.
            for (std::size_t Letter = 1; Letter < Word.size() && Why.empty(); ++Letter) {
                const OptionRule* Found = nullptr;
                for (const OptionRule& Rule : Rules) {
                    if (Rule.Short != 0 && Rule.Short == Word[Letter]) Found = &Rule;
                }
                const std::string Typed = std::string("-") + Word[Letter];
                if (Found == nullptr)
                    return Formatted(said::UnknownOption, Line.Command.c_str(), Typed.c_str());
                std::optional<std::string> Attached;
                if (Found->Value != nullptr && Letter + 1 < Word.size()) {
                    Attached = Word.substr(Letter + 1);
                    Letter = Word.size();
                }
                Why = TakeOption(*Found, Typed, Attached, Arguments, At, Line);
                if (Line.Wanted != Want::Run) break;
            }
        }
        if (!Why.empty()) return Why;
    }
    if (Line.Wanted != Want::Run) return {};
    if (!PathSeen) return Formatted(said::CommandNeedsFile, Line.Command.c_str());
    const int Sizes
        = int(Line.Size.has_value()) + int(Line.Bytes.has_value()) + int(Line.Pieces.has_value());
    if (Sizes > 1) return std::string(said::SizesExclusive);
    if (Line.Stdout && Line.Into) return std::string(said::StdoutIntoExclusive);
    if (Line.Command == "split" && Line.Path == "-") {
        if (!Line.Name) return std::string(said::StreamNeedsName);
        if (Line.Pieces) return std::string(said::StreamTakesNoCount);
    } else if (Line.Name) {
        return std::string(said::NameOnlyForStream);
    }
    return {};
}

std::optional<int> ParseCount(const std::string& Text)
{
    int Count = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Count);
    // One piece would be no split: the splitter always makes two at least.
    if (Error != std::errc() || End != Text.data() + Text.size() || Count < 2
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
    return Formatted(
        said::SplitDone, int(Pieces.size()), Pieces.front().c_str(), Pieces.back().c_str());
}

std::string JoinSuccess(const std::vector<std::string>& Made)
{
    if (Made.empty()) return std::string(texts::JoinDoneMenu);
    return Formatted(said::JoinDone, Made.back().c_str());
}

// A join's success, then, for a set without sums, that only the pieces'
// headers were checked.
std::string WithHeadersOnlyNote(std::string Success, const CommandResult& Result)
{
    if (Result.HeadersOnly) Success.append(" ").append(texts::JoinedWithoutSums);
    return Success;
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

// The bytes a piece holds from --size (a plain number in kilobytes, as the
// window's list) or --bytes (as GNU split -b), or nothing when the text is
// not a size a piece may have.
enum class PlainNumber { Kilobytes, Bytes };

std::optional<std::int64_t> ReadSize(const std::string& Text, PlainNumber Plainly)
{
    const bool Plain
        = !Text.empty() && Text.find_first_not_of("0123456789 \t") == std::string::npos;
    if (Plainly == PlainNumber::Kilobytes) {
        if (const auto Listed = ParsePieceSize(Text); Listed || Plain) return Listed;
    }
    const auto Bytes = ParseSplitBytes(Text);
    if (!Bytes || *Bytes < SmallestPieceSize || *Bytes > LargestPieceSize) return std::nullopt;
    return Bytes;
}

// split -: the bytes come down a pipe and are cut as they come, as a file
// named Line.Name would be; the count, in every header, and each piece's
// sum are written once the stream has ended.
int SplitInput(ConsoleHost& Host, const CommandLine& Line, std::int64_t PieceSize, std::FILE* Input,
    std::FILE* Errors)
{
    if (IsTerminal(Input)) {
        WriteText(Errors, said::InputIsTerminal);
        return Code(ExitStatus::Failure);
    }
    const std::unique_ptr<ReadFile> Stream = OpenStandardInput();
    PieceEngine Engine;
    const CommandResult Result
        = SplitStreamCommand(Host, Engine, *Stream, *Line.Name, PieceSize, Line.Into.value_or(""));
    Host.EndProgress();
    return Finish(Result, SplitSuccess(Host.Made()), Line, Errors);
}

int Split(const CommandLine& Line, std::FILE* Errors, std::FILE* Input)
{
    std::int64_t PieceSize = std::int64_t(DefaultKilobytes) * 1024;
    if (Line.Size || Line.Bytes) {
        const std::string& Text = Line.Size ? *Line.Size : *Line.Bytes;
        const auto Parsed = ReadSize(Text, Line.Size ? PlainNumber::Kilobytes : PlainNumber::Bytes);
        if (!Parsed)
            return UsageError(Errors,
                Formatted(said::InvalidSize, Text.c_str(),
                    std::string(Line.Size ? texts::AcceptedSizes : said::AcceptedBytes).c_str()));
        PieceSize = *Parsed;
    }
    if (Line.Pieces) {
        const auto Count = ParseCount(*Line.Pieces);
        if (!Count)
            return UsageError(Errors, Formatted(said::InvalidPieceCount, Line.Pieces->c_str()));
        // The source's length gives the size; a source that cannot be read is
        // left for the split to report.
        std::optional<std::int64_t> Length;
        try {
            Length = MakeSystemFiles()->OpenRead(Line.Path)->Length();
        } catch (const HostFailure&) {
        }
        if (Length) {
            PieceSize = PieceSizeForCount(*Length, *Count);
            if (PieceSize < SmallestPieceSize) {
                PrintText(Errors, said::TooSmallForCount, *Count,
                    static_cast<long long>(SmallestPieceSize));
                return Code(ExitStatus::Failure);
            }
            if (PieceSize > LargestPieceSize) {
                PrintText(Errors, said::TooLargeForCount, *Count,
                    static_cast<long long>(LargestPieceSize));
                return Code(ExitStatus::Failure);
            }
        }
    }
    // A split asks only whether to replace another file's set, which it
    // does only when told to.
    ConsoleHost Host(Line.Force ? QuestionPolicy::AnswerYes : QuestionPolicy::AnswerNo, Errors,
        Input, "--force", NamingOf(Line));
    if (Line.Path == "-") return SplitInput(Host, Line, PieceSize, Input, Errors);
    PieceEngine Engine;
    const CommandResult Result
        = SplitCommand(Host, Engine, Line.Path, PieceSize, Entry::Terminal, Line.Into.value_or(""));
    Host.EndProgress();
    return Finish(Result, SplitSuccess(Host.Made()), Line, Errors);
}

// The joined bytes to stdout: binary data is kept from a terminal, as
// gzip -c keeps it.
int JoinToOutput(const CommandLine& Line, std::FILE* Output, std::FILE* Errors)
{
    if (IsTerminal(Output)) {
        WriteText(Errors, said::OutputIsTerminal);
        return Code(ExitStatus::Failure);
    }
    ConsoleHost Host(QuestionPolicy::AnswerNo, Errors, nullptr, "--yes", NamingOf(Line));
    PieceEngine Engine;
    const CommandResult Result
        = JoinCommand(Host, Engine, Line.Path, Entry::Terminal, JoinOutput::StandardOutput);
    Host.EndProgress();
    return Finish(
        Result, WithHeadersOnlyNote(std::string(said::JoinedToOutput), Result), Line, Errors);
}

int Join(const CommandLine& Line, std::FILE* Output, std::FILE* Errors, std::FILE* Input)
{
    if (Line.Stdout) return JoinToOutput(Line, Output, Errors);
    ConsoleHost Host(Line.Yes ? QuestionPolicy::AnswerYes : QuestionPolicy::AskTerminal, Errors,
        Input, "--yes", NamingOf(Line));
    PieceEngine Engine;
    const CommandResult Result
        = JoinCommand(Host, Engine, Line.Path, Entry::Terminal, Line.Into.value_or(""));
    Host.EndProgress();
    return Finish(Result, WithHeadersOnlyNote(JoinSuccess(Host.Made()), Result), Line, Errors);
}

} // namespace

int RunCli(const std::vector<std::string>& Arguments, std::FILE* Output, std::FILE* Errors,
    std::FILE* Input)
{
    if (Arguments.empty()) return UsageError(Errors, std::string(said::MissingCommand));
    CommandLine Line;
    if (Arguments[0] == "--help" || Arguments[0] == "-h" || Arguments[0] == "help") {
        Line.Wanted = Want::Help;
    } else if (Arguments[0] == "--version") {
        Line.Wanted = Want::Version;
    } else if (Arguments[0] != "split" && Arguments[0] != "join" && Arguments[0] != "check") {
        return UsageError(Errors, Formatted(said::UnknownCommand, Arguments[0].c_str()));
    } else if (const std::string Why = Parse(Arguments, Line); !Why.empty()) {
        return UsageError(Errors, Why);
    }
    if (Line.Wanted != Want::Run) {
        if (Line.Wanted == Want::Help)
            WriteText(Output, said::HelpText);
        else
            PrintText(Output, said::VersionText, FETTAROLA_VERSION);
        return Code(ExitStatus::Success);
    }
    try {
        if (Line.Command == "split") return Split(Line, Errors, Input);
        if (Line.Command == "join") return Join(Line, Output, Errors, Input);
        return CheckCommand(Line.Path, Output, Errors);
    } catch (const Interrupted& Stop) {
        WriteText(Errors, said::Interrupted);
        return 128 + Stop.Signal;
    }
}

int FinishOutput(int Status, std::FILE* Output, std::FILE* Errors)
{
    errno = 0;
    if (std::fflush(Output) != 0 || std::ferror(Output)) {
        const int Error = errno;
        if (Error != 0)
            PrintText(Errors, said::OutputWriteFailedBecause,
                FailureReason(KindFromErrno(Error)).c_str());
        else
            WriteText(Errors, said::OutputWriteFailed);
        Status = Code(ExitStatus::Failure);
    }
    if (std::fflush(Errors) != 0 || std::ferror(Errors)) Status = Code(ExitStatus::Failure);
    return Status;
}

} // namespace fettarola
