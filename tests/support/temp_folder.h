// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One fresh folder per test, removed afterwards, with small helpers for
// making and reading the files in it.

#include <cstdint>
#include <string>
#include <vector>

namespace fettarola::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The full path of Name in the folder.
    std::string operator/(const std::string& Name) const { return Path + "/" + Name; }
    const std::string& path() const { return Path; }

    std::string Write(const std::string& Name, const std::string& Bytes) const;
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::string Path;
};

// Bytes that differ from place to place, so that a slice in the wrong place
// shows.
std::string PatternBytes(std::int64_t Count, unsigned Seed = 1);
std::string ReadAll(const std::string& Path);
std::int64_t SizeOf(const std::string& Path); // -1 when missing
bool Exists(const std::string& Path);

#ifdef _WIN32
// Folder/Name and six nested folders in it, their names together past
// MAX_PATH, made with the system's own calls; the path, with a "/" at the
// end. Throws when a folder cannot be made.
std::string DeepFolder(const TempFolder& Folder, const std::string& Name);
#endif

} // namespace fettarola::testing
