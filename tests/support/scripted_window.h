// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's services for tests: the open-file chooser answered from a
// script, the existence test on real files, launches recorded.

#include "tests/support/scripted_host.h"
#include "windowhost/window_services.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace fettarola::testing {

class ScriptedWindow : public WindowServices {
public:
    // Host is where "chooser" is noted, beside the messages and captions.
    explicit ScriptedWindow(ScriptedHost& Host)
        : m_Host(Host)
    {
    }

    // The paths chosen, in order; nothing means cancel, and so does an
    // empty script.
    std::deque<std::optional<std::string>> Choices;
    std::vector<OpenFileName> Records;
    int Flushes = 0;
    // Command lines launched, in order; a launch fails when told to, or
    // when the line names no program.
    std::vector<std::string> Launched;
    bool LaunchFails = false;

    bool GetOpenFileName(OpenFileName& Record) override;
    void FlushCaption() override { ++Flushes; }
    bool FileExists(const std::string& Path) override;
    void Launch(const std::string& CommandLine) override;

private:
    ScriptedHost& m_Host;
};

} // namespace fettarola::testing
