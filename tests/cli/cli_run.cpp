#include "tests/cli/cli_run.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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
    int Pipe[2] = { -1, -1 };
    if (Options.Input && ::pipe2(Pipe, O_CLOEXEC) == 0)
        posix_spawn_file_actions_adddup2(&Actions, Pipe[0], 0);
    else
        posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&Actions, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t Child = 0;
    CliRun Result;
    if (::posix_spawnp(&Child, Argv[0], &Actions, nullptr, Argv.data(), Environment.data()) == 0) {
        // With input to give, the program is still waiting for it here.
        if (Options.WhileRunning && Pipe[1] >= 0) Options.WhileRunning(Child);
        if (Pipe[1] >= 0) {
            ::close(Pipe[0]);
            // A program that stops reading early must not end the test.
            const auto Before = std::signal(SIGPIPE, SIG_IGN);
            // Written whole before anything else: the program reads it first.
            for (std::string_view Left = *Options.Input; !Left.empty();) {
                const ssize_t Put = ::write(Pipe[1], Left.data(), Left.size());
                if (Put <= 0) break;
                Left.remove_prefix(std::size_t(Put));
            }
            ::close(Pipe[1]);
            std::signal(SIGPIPE, Before);
        }
        if (Options.WhileRunning && Pipe[1] < 0) Options.WhileRunning(Child);
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    }
    posix_spawn_file_actions_destroy(&Actions);
    if (Options.OutputTo.empty()) Result.Out = ReadAll(Out);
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
