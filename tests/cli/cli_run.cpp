// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/cli/cli_run.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fettarola::testing {

CliRun RunCli(std::vector<std::string> Arguments, const RunOptions& Options)
{
    Arguments.insert(Arguments.begin(), FETTAROLA_CLI);
    Arguments.insert(Arguments.begin(), Options.Before.begin(), Options.Before.end());
    std::vector<char*> Argv;
    for (std::string& Word : Arguments)
        Argv.push_back(Word.data());
    Argv.push_back(nullptr);
    // The entries asked for come first: the first of two alike is the one
    // that counts.
    std::vector<std::string> Added = Options.Environment;
    std::vector<char*> Environment;
    for (std::string& Entry : Added)
        Environment.push_back(Entry.data());
    for (char** Entry = environ; *Entry != nullptr; ++Entry)
        Environment.push_back(*Entry);
    Environment.push_back(nullptr);
    TempFolder Capture;
    const std::string Out = Options.OutputTo.empty() ? Capture / "out" : Options.OutputTo;
    const std::string Err = Capture / "err";
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    int InputPipe[2] = { -1, -1 };
    int OutputPipe[2] = { -1, -1 };
    int Terminal = -1;
    if (Options.Piped) {
        if (::pipe2(InputPipe, O_CLOEXEC) != 0) return {};
        posix_spawn_file_actions_adddup2(&Actions, InputPipe[0], 0);
    } else if (Options.TerminalInput) {
        Terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (Terminal < 0 || ::grantpt(Terminal) != 0 || ::unlockpt(Terminal) != 0) return {};
        posix_spawn_file_actions_addopen(&Actions, 0, ::ptsname(Terminal), O_RDWR | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (Options.ReaderStopsAfter) {
        if (::pipe2(OutputPipe, O_CLOEXEC) != 0) return {};
        posix_spawn_file_actions_adddup2(&Actions, OutputPipe[1], 1);
    } else {
        posix_spawn_file_actions_addopen(
            &Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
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
    for (const int End : { InputPipe[0], OutputPipe[1] })
        if (End >= 0) ::close(End);
    if (Spawned == 0) {
        // The bytes go down the pipe while the program reads them.
        std::thread Feeder;
        if (Options.Piped)
            Feeder = std::thread([&] {
                // A program that stops reading makes the writes fail: the test
                // sees that in what it wrote, not in a signal of its own.
                std::signal(SIGPIPE, SIG_IGN);
                std::string_view Rest = *Options.Piped;
                while (!Rest.empty()) {
                    const ssize_t Put = ::write(InputPipe[1], Rest.data(), Rest.size());
                    if (Put <= 0) break;
                    Rest.remove_prefix(std::size_t(Put));
                }
                ::close(InputPipe[1]);
            });
        if (Options.ReaderStopsAfter) {
            std::string Taken(*Options.ReaderStopsAfter, '\0');
            std::size_t Got = 0;
            while (Got < Taken.size()) {
                const ssize_t Part = ::read(OutputPipe[0], Taken.data() + Got, Taken.size() - Got);
                if (Part <= 0) break;
                Got += std::size_t(Part);
            }
            Taken.resize(Got);
            Result.Out = Taken;
            ::close(OutputPipe[0]);
            OutputPipe[0] = -1;
        }
        if (Options.WhileRunning) Options.WhileRunning(Child);
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
        if (Feeder.joinable()) Feeder.join();
    } else if (InputPipe[1] >= 0) {
        ::close(InputPipe[1]);
    }
    if (OutputPipe[0] >= 0) ::close(OutputPipe[0]);
    if (Terminal >= 0) ::close(Terminal);
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Actions);
    if (Options.OutputTo.empty() && !Options.ReaderStopsAfter) Result.Out = ReadAll(Out);
    Result.Err = ReadAll(Err);
    return Result;
}

std::string NameStartingWith(const TempFolder& Folder, const std::string& Prefix)
{
    for (const std::string& Name : Folder.Names()) {
        if (Name.starts_with(Prefix)) return Name;
    }
    return {};
}

} // namespace fettarola::testing
