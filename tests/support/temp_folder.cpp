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

#ifdef _WIN32
#include "win32/paths.h"

#include <windows.h>
#endif

namespace fettarola::testing {

namespace {

// The programs' paths are UTF-8 on every platform; std::filesystem takes a
// plain string in Windows's ANSI code page, so names go through UTF-16, as
// the programs give them to the system: past MAX_PATH in the extended-length
// spelling.
std::filesystem::path NativePath(const std::string& Path)
{
#ifdef _WIN32
    return std::filesystem::path(SystemPath(Path));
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

#ifdef _WIN32
namespace {

// Removes Folder (extended-length spelling, no "\\" at the end) and all it
// holds, links without what they lead to, whatever the length of the names
// within: std::filesystem's removal asks the C library about each name,
// which refuses the extended-length spelling.
void RemoveTree(const std::wstring& Folder)
{
    WIN32_FIND_DATAW Entry;
    const HANDLE Listing = ::FindFirstFileW((Folder + L"\\*").c_str(), &Entry);
    if (Listing != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring Name = Entry.cFileName;
            if (Name == L"." || Name == L"..") continue;
            const std::wstring Full = Folder + L"\\" + Name;
            if ((Entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
                ::SetFileAttributesW(
                    Full.c_str(), Entry.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
            const bool IsFolder = (Entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (IsFolder && (Entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                RemoveTree(Full);
            else if (IsFolder)
                ::RemoveDirectoryW(Full.c_str());
            else
                ::DeleteFileW(Full.c_str());
        } while (::FindNextFileW(Listing, &Entry));
        ::FindClose(Listing);
    }
    ::RemoveDirectoryW(Folder.c_str());
}

} // namespace
#endif

TempFolder::~TempFolder()
{
#ifdef _WIN32
    // Always in the extended-length spelling: a tree of long names may lie
    // under a short folder name.
    std::wstring Full(32768, L'\0');
    const DWORD Length
        = ::GetFullPathNameW(WidePath(Path).c_str(), DWORD(Full.size()), Full.data(), nullptr);
    if (Length == 0 || Length >= Full.size()) return;
    Full.resize(Length);
    RemoveTree(ExtendedLengthPath(Full));
#else
    std::error_code Ignored;
    std::filesystem::remove_all(NativePath(Path), Ignored);
#endif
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
// The system's own calls: the C library's behind std::filesystem refuse the
// extended-length spelling of a long name.
std::int64_t SizeOf(const std::string& Path)
{
    WIN32_FILE_ATTRIBUTE_DATA Data;
    if (!::GetFileAttributesExW(SystemPath(Path).c_str(), GetFileExInfoStandard, &Data)
        || (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return -1;
    return std::int64_t((std::uint64_t(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow);
}

bool Exists(const std::string& Path)
{
    return ::GetFileAttributesW(SystemPath(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string DeepFolder(const TempFolder& Folder, const std::string& Name)
{
    std::string Path = Folder / Name;
    for (int Level = 0; Level <= 6; ++Level) {
        if (Level > 0) Path += "/livello-" + std::to_string(Level) + std::string(40, 'l');
        if (!::CreateDirectoryW(SystemPath(Path).c_str(), nullptr))
            throw std::runtime_error("cannot make the folder " + Path);
    }
    return Path + "/";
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
