// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A watcher for the host's copies in tests: it keeps every byte a copy shows
// it, and fails once it has seen StopAt.

#include "host/host_services.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace fettarola::testing {

class RecordingWatcher final : public ByteWatcher {
public:
    explicit RecordingWatcher(std::size_t StopAt = std::string::npos)
        : m_StopAt(StopAt)
    {
    }
    void See(std::string_view Bytes) override
    {
        Seen.append(Bytes);
        if (Seen.size() >= m_StopAt) throw std::runtime_error("basta");
    }
    std::string Seen;

private:
    std::size_t m_StopAt;
};

} // namespace fettarola::testing
