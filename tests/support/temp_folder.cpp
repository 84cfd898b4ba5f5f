#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace fettarola::testing {

TempFolder::TempFolder()
{
    const char* Base = std::getenv("TMPDIR");
    std::string Template = std::string(Base && *Base ? Base : "/tmp") + "/fettarola-test-XXXXXX";
    if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Path = Template;
}

TempFolder::~TempFolder()
{
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
}

std::string TempFolder::Write(const std::string& Name, const std::string& Bytes) const
{
    const std::string Full = *this / Name;
    std::ofstream Out(Full, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), std::streamsize(Bytes.size()));
    if (!Out) throw std::runtime_error("cannot write " + Full);
    return Full;
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> Result;
    for (const auto& Entry : std::filesystem::directory_iterator(Path))
        Result.push_back(Entry.path().filename().string());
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
    std::ifstream In(Path, std::ios::binary);
    if (!In) throw std::runtime_error("cannot read " + Path);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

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

} // namespace fettarola::testing
