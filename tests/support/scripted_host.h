// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A host for tests: it answers questions from a script, records every
// message and caption once, in order, and works on real files through a file
// service that can be told to fail. It fails the test when surprised: a
// question it has no answer for, an answer left over, or a message the test
// never looked at (a question the script answered was expected).

#include "host/host_services.h"
#include "tests/support/faulty_files.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fettarola::testing {

struct RecordedMessage {
    std::string Text;
    MessageKind Kind;
    std::string Title;
    friend bool operator==(const RecordedMessage&, const RecordedMessage&) = default;
};

class ScriptedHost : public HostServices {
public:
    explicit ScriptedHost(CopyMethod Method = CopyMethod::KernelFirst);
    ~ScriptedHost() override;
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    // Answers to questions, in order.
    std::deque<MessageAnswer> Answers;
    // Called with each caption as it is set.
    std::function<void(const std::string&)> OnCaption;
    // Each progress report: bytes done, bytes in all.
    std::vector<std::pair<std::int64_t, std::int64_t>> Progress;
    FaultyFiles FileService;
    // The files the engine is given instead of FileService, when a test
    // lends others (files in memory).
    FileServices* LentFiles = nullptr;

    // The messages so far; the test has now looked at them.
    std::vector<RecordedMessage> Messages();
    std::vector<std::string> Captions() const;
    // Messages, captions and what others noted, as one sequence:
    // "message: ...", "caption: ...", "chooser"; the test has looked at it.
    std::vector<std::string> Events();
    // Adds an event of another double's, such as the chooser's.
    void Note(const std::string& Line);
    // Drops what was recorded, as looked at.
    void Forget();

    MessageAnswer ShowMessage(
        const std::string& Text, MessageKind Kind, const std::string& Title = {}) override;
    void SetCaption(const std::string& Text) override;
    void SetProgress(std::int64_t Done, std::int64_t Total) override
    {
        Progress.emplace_back(Done, Total);
    }
    FileServices& Files() override { return LentFiles ? *LentFiles : FileService; }

private:
    struct Event {
        std::string Line; // as Events() gives it
        bool IsMessage = false;
        RecordedMessage Message;
        bool IsCaption = false;
        bool Scripted = false; // a question the script answered
    };
    std::vector<Event> m_Events;
    std::size_t m_Seen = 0; // events the test has looked at
};

// What a surprise does: fails the running test. It prints the surprise and
// aborts, which fails a GoogleTest and a Qt Test alike.
[[noreturn]] void Surprised(const std::string& What);

} // namespace fettarola::testing
