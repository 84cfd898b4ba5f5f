// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <sys/stat.h>

namespace fettarola::testing {

namespace {

// The programs' paths are UTF-8 on every platform; std::filesystem takes a
// plain string in Windows's ANSI code page, so names go through char8_t.
std::filesystem::path NativePath(const std::string& Path)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(Path.begin(), Path.end()));
#else
    return std::filesystem::path(Path);
#endif
}

std::string Utf8Path(const std::filesystem::path& Path)
{
#ifdef _WIN32
    const std::u8string Name = Path.u8string();
    return std::string(Name.begin(), Name.end());
#else
    return Path.string();
#endif
}

} // namespace

TempFolder::TempFolder()
{
#ifdef _WIN32
    // Windows has no mkdtemp: a random name, made only when nobody has it.
    std::mt19937 Generator(std::random_device {}());
    const std::filesystem::path Base = std::filesystem::temp_directory_path();
    for (int Attempt = 0; Attempt < 100 && Path.empty(); ++Attempt) {
        const std::filesystem::path Candidate
            = Base / ("fettarola-test-" + std::to_string(Generator()));
        if (std::filesystem::create_directory(Candidate)) Path = Utf8Path(Candidate);
    }
    if (Path.empty()) throw std::runtime_error("no temporary folder");
#else
    const char* Base = std::getenv("TMPDIR");
    std::string Template = std::string(Base && *Base ? Base : "/tmp") + "/fettarola-test-XXXXXX";
    if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = Template;
#endif
}

TempFolder::~TempFolder()
{
    std::error_code Ignored;
    std::filesystem::remove_all(NativePath(Path), Ignored);
}

std::string TempFolder::Write(const std::string& Name, const std::string& Bytes) const
{
    const std::string Full = *this / Name;
    std::ofstream Out(NativePath(Full), std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), std::streamsize(Bytes.size()));
    if (!Out) throw std::runtime_error("cannot write " + Full);
    return Full;
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> Result;
    for (const auto& Entry : std::filesystem::directory_iterator(NativePath(Path)))
        Result.push_back(Utf8Path(Entry.path().filename()));
    std::sort(Result.begin(), Result.end());
    return Result;
}

std::string PatternBytes(std::int64_t Count, unsigned Seed)
{
    std::string Bytes(std::size_t(Count), '\0');
    std::uint32_t State = Seed * 2654435761u + 12345u;
    for (char& Byte : Bytes) {
        State = State * 1664525u + 1013904223u;
        Byte = char(State >> 24);
    }
    return Bytes;
}

std::string ReadAll(const std::string& Path)
{
    std::ifstream In(NativePath(Path), std::ios::binary);
    if (!In) throw std::runtime_error("cannot read " + Path);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

#ifdef _WIN32
std::int64_t SizeOf(const std::string& Path)
{
    std::error_code Error;
    const auto Size = std::filesystem::file_size(NativePath(Path), Error);
    return Error ? -1 : std::int64_t(Size);
}

bool Exists(const std::string& Path)
{
    std::error_code Error;
    return std::filesystem::exists(std::filesystem::symlink_status(NativePath(Path), Error));
}
#else
std::int64_t SizeOf(const std::string& Path)
{
    struct stat Status;
    return ::stat(Path.c_str(), &Status) == 0 ? std::int64_t(Status.st_size) : -1;
}

bool Exists(const std::string& Path)
{
    struct stat Status;
    return ::lstat(Path.c_str(), &Status) == 0;
}
#endif

} // namespace fettarola::testing
