// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The check of a set as a front end runs it: what a join would find, read
// without writing. Each front end shows the report in its own way.

#include "engine/set_check.h"
#include "host/host_services.h"

#include <string>

namespace fettarola {

struct CheckResult {
    SetReport Report;
    // What the check first put right of a split that was stopped on the
    // set, told as a join tells it; empty when there was nothing.
    std::string Recovered;
};

CheckResult CheckSetCommand(FileServices& Files, const std::string& FirstPiece);

} // namespace fettarola
