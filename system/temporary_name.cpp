// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/temporary_name.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace fettarola {

std::string TemporaryName(const std::string& Folder)
{
    // random_device alone may be deterministic on some platforms: the clock
    // keeps two runs apart there.
    static std::mt19937_64 Generator(std::random_device {}()
        ^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string Name = Folder + ".fettarola-";
    for (int Letter = 0; Letter < 8; ++Letter)
        Name += Letters[Generator() % (sizeof Letters - 1)];
    return Name + ".tmp";
}

bool IsTemporaryName(std::string_view Name)
{
    constexpr std::string_view Start = ".fettarola-";
    constexpr std::string_view End = ".tmp";
    if (Name.size() != Start.size() + 8 + End.size()) return false;
    if (!Name.starts_with(Start) || !Name.ends_with(End)) return false;
    for (const char Letter : Name.substr(Start.size(), 8)) {
        if (!((Letter >= 'a' && Letter <= 'z') || (Letter >= '0' && Letter <= '9'))) return false;
    }
    return true;
}

} // namespace fettarola
