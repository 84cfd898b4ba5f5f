// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The copy through one fixed buffer that both platforms' written files use
// where the system cannot move the bytes itself: memory stays the same
// whatever the size of the files.

#include "host/host_services.h"
#include "system/interruption.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace fettarola {

// Moves up to Count bytes from Source to WriteOut, a buffer's worth at a
// time; returns how many, fewer only at the end of Source. ReadNative(Bytes,
// Want) reads from Source's own handle when the caller has one; without it
// (NativeRead false) Source's own Read serves.
template <typename ReadNative, typename WriteOut>
std::int64_t CopyThroughBuffer(std::vector<char>& Buffer, ReadFile& Source, bool NativeRead,
    std::int64_t Count, ReadNative ReadInto, WriteOut Write)
{
    std::int64_t Done = 0;
    while (Done < Count) {
        ThrowIfInterrupted();
        const std::size_t Want
            = std::size_t(std::min<std::int64_t>(Count - Done, std::int64_t(Buffer.size())));
        std::size_t Got = 0;
        if (NativeRead) {
            Got = ReadInto(Buffer.data(), Want);
        } else {
            const std::string Bytes = Source.Read(Want);
            Got = Bytes.size();
            std::memcpy(Buffer.data(), Bytes.data(), Got);
        }
        if (Got == 0) break;
        Write(std::string_view(Buffer.data(), Got));
        Done += std::int64_t(Got);
    }
    return Done;
}

} // namespace fettarola
