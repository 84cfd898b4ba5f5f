// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The failure a call throws, for tests that compare its number and text.

#include "host/host_services.h"

#include <functional>

namespace fettarola::testing {

// Runs Run and returns the failure it throws, number 0 for none.
inline HostFailure FailureOf(const std::function<void()>& Run)
{
    try {
        Run();
    } catch (const HostFailure& Failure) {
        return Failure;
    }
    return HostFailure(0, "");
}

} // namespace fettarola::testing
