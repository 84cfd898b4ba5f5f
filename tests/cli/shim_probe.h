// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Whether the fault shim gets into fettarola-cli at all, for the suites that
// load it (Linux only, where FETTAROLA_FAULT_SHIM names it).

#include "tests/cli/cli_run.h"
#include "tests/support/temp_folder.h"

#include <string>

namespace fettarola::testing {

// Why the shim cannot be loaded, for a skip's message; "" when it can. A
// sanitizer's runtime insists on coming first and refuses it.
inline std::string WhyNoFaultShim()
{
    TempFolder Probe;
    const CliRun Run = RunCli({ "--version" },
        { .Environment
            = { "LD_PRELOAD=" FETTAROLA_FAULT_SHIM, "FETTAROLA_FAULT_LOG=" + (Probe / "log") } });
    if (Run.Status == 0 && ReadAll(Probe / "log").starts_with("loaded\n")) return {};
    return "the fault shim cannot be loaded into fettarola-cli (a sanitizer's runtime refuses "
           "LD_PRELOAD): "
        + Run.Err;
}

} // namespace fettarola::testing
