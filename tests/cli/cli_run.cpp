// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/cli/cli_run.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The test process's own environment, which ProgramEnvironment copies from.
extern char** environ;

namespace fettarola::testing {

// Added is copied first and kept whole, even its locale entries; then each inherited entry
// follows. For example, Added {"A=1"} and an environment {"LANG=it_IT", "PATH=/bin", "A=2"} give
// {"A=1", "PATH=/bin", "A=2"}.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& Added)
{
    std::vector<std::string> Result = Added;
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
        const std::string_view Variable(*Entry);
        // The "LC_" prefix drops every LC_ variable, LC_ALL among them.
        if (Variable.starts_with("LANGUAGE=") || Variable.starts_with("LANG=")
            || Variable.starts_with("LC_"))
            continue;
        Result.emplace_back(Variable);
    }
    return Result;
}

CliRun RunCli(std::vector<std::string> Arguments, const RunOptions& Options)
{
    // Before goes in front of the program's path, so with Before {"x", "y"} the command is x y
    // FETTAROLA_CLI followed by the arguments, and x is what gets spawned.
    Arguments.insert(Arguments.begin(), FETTAROLA_CLI);
    Arguments.insert(Arguments.begin(), Options.Before.begin(), Options.Before.end());
    // These pointers point into Arguments' own strings, so Arguments must not change until the
    // spawn has happened.
    std::vector<char*> Argv;
    for (std::string& Word : Arguments)
        Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    // The entries asked for come first: the first of two alike is the one
    // that counts.
    std::vector<std::string> Entries = ProgramEnvironment(Options.Environment);
    std::vector<char*> Environment;
    for (std::string& Entry : Entries)
        Environment.push_back(Entry.data());
    Environment.push_back(nullptr);
    TempFolder Capture;
    const std::string Out = Options.OutputTo.empty() ? Capture / "out" : Options.OutputTo;
    const std::string Err = Capture / "err";
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    int InputPipe[2] = { -1, -1 };
    if (Options.Input) {
        // If the pipe cannot be made, nothing is spawned and the default CliRun comes back: Status
        // -1, with Out and Err empty.
        if (::pipe2(InputPipe, O_CLOEXEC) != 0) return {};
        // Both ends are close-on-exec, so the write end never reaches the child. dup2 onto
        // descriptor 0 clears that flag, so only the read end survives as standard input.
        posix_spawn_file_actions_adddup2(&Actions, InputPipe[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&Actions, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The program starts with SIGPIPE as a shell leaves it: its default.
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t Default;
    sigemptyset(&Default);
    sigaddset(&Default, SIGPIPE);
    posix_spawnattr_setsigdefault(&Attributes, &Default);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t Child = 0;
    CliRun Result;
    const int Spawned
        = ::posix_spawnp(&Child, Argv[0], &Actions, &Attributes, Argv.data(), Environment.data());
    // With its read end closed here, the pipe's only reader is the program. Once the program
    // exits, the feeder's writes fail with EPIPE instead of blocking forever.
    if (InputPipe[0] >= 0) ::close(InputPipe[0]);
    if (Spawned == 0) {
        // With input to give, the program is still waiting for it here.
        if (Options.WhileRunning && Options.Input) Options.WhileRunning(Child);
        // The bytes go down the pipe while the program reads them.
        std::thread Feeder;
        if (Options.Input)
            Feeder = std::thread([&] {
                // A program that stops reading makes the writes fail: the test
                // sees that in what it wrote, not in a signal of its own.
                std::signal(SIGPIPE, SIG_IGN);
                std::string_view Rest = *Options.Input;
                while (!Rest.empty()) {
                    const ssize_t Put = ::write(InputPipe[1], Rest.data(), Rest.size());
                    // A failed write ends the feeding; the bytes left over are simply never given.
                    if (Put <= 0) break;
                    Rest.remove_prefix(std::size_t(Put));
                }
                ::close(InputPipe[1]);
            });
        if (Options.WhileRunning && !Options.Input) Options.WhileRunning(Child);
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        // A program killed by SIGKILL (9) gives 137, and one stopped by SIGINT (2) gives 130.
        Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
        // The feeder is joined only after the wait. By then the pipe has no reader, so a blocked
        // write returns and the join ends.
        if (Feeder.joinable()) Feeder.join();
    } else if (InputPipe[1] >= 0) {
        ::close(InputPipe[1]);
    }
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Actions);
    // With OutputTo set, the caller owns that file and Out stays empty.
    if (Options.OutputTo.empty()) Result.Out = ReadAll(Out);
    Result.Err = ReadAll(Err);
    return Result;
}

std::vector<std::string> LinesWiderThan(const std::string& Text, std::size_t Columns)
{
    std::vector<std::string> Wide;
    std::size_t Start = 0;
    // Only lines ended by '\n' are looked at; any text after the last newline is ignored.
    for (std::size_t End; (End = Text.find('\n', Start)) != std::string::npos; Start = End + 1) {
        const std::string Line = Text.substr(Start, End - Start);
        std::size_t Characters = 0;
        for (const char Byte : Line)
            Characters += (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
        if (Characters > Columns) Wide.push_back(Line);
    }
    return Wide;
}

std::string NameStartingWith(const TempFolder& Folder, const std::string& Prefix)
{
    // The first name that matches, in the order Names() gives, is the one returned.
    for (const std::string& Name : Folder.Names()) {
        if (Name.starts_with(Prefix)) return Name;
    }
    return {};
}

} // namespace fettarola::testing
