// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/launch.h"

#include "host/failures.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace fettarola {

std::vector<std::string> SplitCommandLine(const std::string& CommandLine)
{
    std::vector<std::string> Words;
    std::string Word;
    bool InWord = false;
    for (std::size_t At = 0; At < CommandLine.size(); ++At) {
        const char Byte = CommandLine[At];
        if (Byte == ' ' || Byte == '\t' || Byte == '\n') {
            if (InWord) Words.push_back(std::move(Word));
            Word.clear();
            InWord = false;
            continue;
        }
        InWord = true;
        if (Byte == '\\' && At + 1 < CommandLine.size()) {
            Word += CommandLine[++At];
        } else if (Byte == '\'') {
            const auto Close = CommandLine.find('\'', At + 1);
            if (Close == std::string::npos)
                throw MakeFailure(FailureKind::InvalidArgument, CommandLine);
            Word.append(CommandLine, At + 1, Close - At - 1);
            At = Close;
        } else if (Byte == '"') {
            for (++At;; ++At) {
                if (At >= CommandLine.size())
                    throw MakeFailure(FailureKind::InvalidArgument, CommandLine);
                const char Quoted = CommandLine[At];
                if (Quoted == '"') break;
                const char Next = At + 1 < CommandLine.size() ? CommandLine[At + 1] : '\0';
                if (Quoted == '\\' && (Next == '"' || Next == '\\' || Next == '$' || Next == '`'))
                    Word += CommandLine[++At];
                else
                    Word += Quoted;
            }
        } else {
            Word += Byte;
        }
    }
    if (InWord) Words.push_back(std::move(Word));
    return Words;
}

void LaunchDetached(const std::string& CommandLine)
{
    std::vector<std::string> Words = SplitCommandLine(CommandLine);
    if (Words.empty()) throw MakeFailure(FailureKind::CannotStart, CommandLine);
    std::vector<char*> Arguments;
    for (std::string& Word : Words)
        Arguments.push_back(Word.data());
    Arguments.push_back(nullptr);

    posix_spawnattr_t Attributes;
    if (::posix_spawnattr_init(&Attributes) != 0)
        throw MakeFailure(FailureKind::CannotStart, Words[0]);
    // Once made, the attributes are destroyed whatever happens next: the
    // failures are only looked at after that.
    int Error = ::posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSID);
    pid_t Child = 0;
    if (Error == 0)
        Error
            = ::posix_spawnp(&Child, Arguments[0], nullptr, &Attributes, Arguments.data(), environ);
    ::posix_spawnattr_destroy(&Attributes);
    if (Error != 0) throw MakeFailure(FailureKind::CannotStart, Words[0]);
    // Not waited for, but reaped when it ends, so it leaves no zombie.
    std::thread([Child] { ::waitpid(Child, nullptr, 0); }).detach();
}

} // namespace fettarola
