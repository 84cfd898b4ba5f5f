// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The command-line companion's host: message boxes become lines on stderr,
// the caption a self-overwriting progress line when stderr is a terminal,
// and the question is asked on the terminal.

#include "host/host_services.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace fettarola {

enum class QuestionPolicy {
    AskTerminal, // asked on the terminal; without one the answer is No
    AnswerYes, // the user said Yes beforehand (--yes, --force)
    AnswerNo, // never asked: the answer is No unless the user says Yes beforehand
};

// Whether each file is named on stderr as it is made (--verbose).
enum class FileNaming { Silent, Verbose };

class ConsoleHost final : public HostServices {
public:
    // YesOption is the option that answers Yes beforehand, which a question
    // answered No without asking names.
    ConsoleHost(QuestionPolicy Questions, std::FILE* Errors, std::FILE* Input,
        std::string YesOption = "--yes", FileNaming Naming = FileNaming::Silent);
    ~ConsoleHost() override;

    MessageAnswer ShowMessage(
        const std::string& Text, MessageKind Kind, const std::string& Title = {}) override;
    void SetCaption(const std::string& Text) override;
    void SetProgress(std::int64_t Done, std::int64_t Total) override;
    FileServices& Files() override { return *m_Files; }

    // Clears the progress line, so that what follows stands alone.
    void EndProgress();

    // The names of the files made so far, in the order they were begun:
    // what a command that succeeded has left.
    const std::vector<std::string>& Made() const { return m_Made; }

    // Tells of a new file, named as the user will find it.
    void NoteMade(const std::string& Target);

private:
    // Draws the line at most ten times a second, and at once when the
    // terminal was resized, as wide as the terminal is then.
    void DrawWhenDue();

    QuestionPolicy m_Questions;
    std::string m_YesOption;
    FileNaming m_Naming;
    std::vector<std::string> m_Made;
    std::FILE* m_Errors;
    std::FILE* m_Input;
    bool m_ShowsProgress;
    bool m_ProgressShown = false;
    std::string m_Caption;
    std::int64_t m_BytesDone = 0;
    std::int64_t m_BytesTotal = 0;
    std::chrono::steady_clock::time_point m_Started;
    std::chrono::steady_clock::time_point m_LastDrawn;
    std::unique_ptr<FileServices> m_Files;
};

} // namespace fettarola
