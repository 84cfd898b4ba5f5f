#pragma once

// A host for tests: it answers questions from a script, records every
// message and caption in order, and works on real files through a file
// service that can be told to fail.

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
    explicit ScriptedHost(CopyMethod Method = CopyMethod::KernelFirst)
        : FileService(Method)
    {
    }

    // Answers to questions, in order; when they run out, the answer is Yes.
    std::deque<MessageAnswer> Answers;
    std::vector<RecordedMessage> Messages;
    std::vector<std::string> Captions;
    // Called with each caption as it is set.
    std::function<void(const std::string&)> OnCaption;
    // Each progress report: bytes done, bytes in all.
    std::vector<std::pair<std::int64_t, std::int64_t>> Progress;
    // Messages and captions as one sequence: "caption: ..." and "message: ...".
    std::vector<std::string> Events;
    // Command lines launched, in order; a launch fails when told to, or
    // when the line names no program.
    std::vector<std::string> Launched;
    bool LaunchFails = false;
    FaultyFiles FileService;

    MessageAnswer ShowMessage(
        const std::string& Text, MessageKind Kind, const std::string& Title = {}) override;
    void SetCaption(const std::string& Text) override;
    void SetProgress(std::int64_t Done, std::int64_t Total) override
    {
        Progress.emplace_back(Done, Total);
    }
    bool FileExists(const std::string& Path) override;
    void Launch(const std::string& CommandLine) override;
    FileServices& Files() override { return FileService; }
};

} // namespace fettarola::testing
