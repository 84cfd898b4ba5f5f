#pragma once

// The window's side of a scripted host: the open-file chooser answered from
// a script, and an engine that records each call before running it.

#include "mainwindow/form1.h"
#include "mainwindow/open_file_name.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace fettarola::testing {

class ScriptedWindow : public WindowServices {
public:
    // Events is where "chooser" is recorded, beside the host's messages.
    explicit ScriptedWindow(std::vector<std::string>& Events)
        : Events(Events)
    {
    }

    // The paths chosen, in order; nothing means cancel, and so does an
    // empty script.
    std::deque<std::optional<std::string>> Choices;
    std::vector<OpenFileName> Records;
    int Flushes = 0;

    bool GetOpenFileName(OpenFileName& Record) override;
    void FlushCaption() override { ++Flushes; }

private:
    std::vector<std::string>& Events;
};

class RecordingEngine : public PieceEngine {
public:
    std::vector<std::string> Calls;
    bool SplitFile(HostServices& Host, const std::string& Filename, std::int32_t FileSize) override;
    bool AssembleFile(HostServices& Host, const std::string& Filename) override;
};

} // namespace fettarola::testing
