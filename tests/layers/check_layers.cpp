// SPDX-License-Identifier: GPL-3.0-or-later

// Checks every #include of the project against the table of folders in
// CONTRIBUTING.md: which project folders and files, and which system or
// toolkit headers, each folder's files may include. The table is the one
// statement of the layers; this check keeps the code and it from drifting.
//
//   fettarola-check-layers TOP
//
// Prints each include that breaks the table as FILE:LINE, and each folder of
// sources that the table leaves out; exits 1 if there is any, 2 when the
// table cannot be read.

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A row of the table: the files it covers (a folder "engine/", or names
// starting so: "sysinfo/win32_*") and what they may include.
struct Rule {
    std::string Key;
    bool AnyProject = false;
    std::vector<std::string> Project; // folders ("engine/") and files
    bool AnySystem = false;
    std::vector<std::string> System; // "unistd.h", "Q*", "sys/*", "std"
};

// The C and C++ standard library, which "<std>" allows.
const std::set<std::string> StandardHeaders = { "algorithm", "any", "array", "atomic", "bit",
    "bitset", "cassert", "cctype", "cerrno", "cfloat", "charconv", "chrono", "cinttypes", "climits",
    "clocale", "cmath", "compare", "concepts", "condition_variable", "csetjmp", "csignal",
    "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cwchar", "cwctype",
    "deque", "exception", "execution", "filesystem", "format", "fstream", "functional", "future",
    "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator", "limits",
    "list", "locale", "map", "memory", "mutex", "new", "numeric", "optional", "ostream", "queue",
    "random", "ranges", "ratio", "regex", "set", "shared_mutex", "source_location", "span",
    "sstream", "stack", "stdexcept", "stop_token", "streambuf", "string", "string_view",
    "system_error", "thread", "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map",
    "unordered_set", "utility", "variant", "vector", "version" };

std::vector<std::string> Backticked(const std::string& Cell)
{
    std::vector<std::string> Result;
    static const std::regex Quoted("`([^`]+)`");
    for (auto It = std::sregex_iterator(Cell.begin(), Cell.end(), Quoted);
         It != std::sregex_iterator(); ++It)
        Result.push_back((*It)[1]);
    return Result;
}

std::vector<std::string> Cells(const std::string& Row)
{
    std::vector<std::string> Result;
    std::string Cell;
    // Rows start and end with '|'; a '|' inside backticks does not occur.
    for (std::size_t At = 1; At < Row.size(); ++At) {
        if (Row[At] == '|') {
            Result.push_back(Cell);
            Cell.clear();
        } else {
            Cell += Row[At];
        }
    }
    return Result;
}

// The table's rows: | `folder/` | what it holds | may include | system headers |
std::optional<std::vector<Rule>> ReadTable(const fs::path& Contributing)
{
    std::ifstream In(Contributing);
    if (!In) return std::nullopt;
    std::vector<Rule> Rules;
    std::string Line;
    bool InTable = false;
    while (std::getline(In, Line)) {
        if (Line.rfind("| folder |", 0) == 0) {
            InTable = true;
            continue;
        }
        if (!InTable) continue;
        if (Line.rfind("|", 0) != 0) break;
        const std::vector<std::string> Row = Cells(Line);
        if (Row.size() < 4 || Row[0].find("---") != std::string::npos) continue;
        const std::vector<std::string> Keys = Backticked(Row[0]);
        if (Keys.empty()) continue;
        Rule Made;
        Made.AnyProject = Row[2].find("anything") != std::string::npos;
        Made.Project = Backticked(Row[2]);
        Made.AnySystem
            = Row[3].find("any") != std::string::npos && Row[3].find('`') == std::string::npos;
        for (std::string Header : Backticked(Row[3])) {
            if (Header.size() > 2 && Header.front() == '<' && Header.back() == '>')
                Header = Header.substr(1, Header.size() - 2);
            Made.System.push_back(Header);
        }
        for (const std::string& Key : Keys) {
            Made.Key = Key;
            Rules.push_back(Made);
        }
    }
    if (Rules.empty()) return std::nullopt;
    return Rules;
}

bool Matches(const std::string& Pattern, const std::string& Name)
{
    // A folder covers everything under it; otherwise shell patterns.
    if (!Pattern.empty() && Pattern.back() == '/') return Name.rfind(Pattern, 0) == 0;
    return ::fnmatch(Pattern.c_str(), Name.c_str(), 0) == 0;
}

// The most precise row for a file: the longest key that covers it.
const Rule* RuleFor(const std::vector<Rule>& Rules, const std::string& File)
{
    const Rule* Best = nullptr;
    for (const Rule& Each : Rules)
        if (Matches(Each.Key, File) && (Best == nullptr || Each.Key.size() > Best->Key.size()))
            Best = &Each;
    return Best;
}

std::string FolderOf(const std::string& File) { return File.substr(0, File.find('/') + 1); }

bool ProjectAllowed(const Rule& Row, const std::string& File, const std::string& Included)
{
    if (Row.AnyProject || Included.rfind(FolderOf(File), 0) == 0) return true;
    return std::any_of(Row.Project.begin(), Row.Project.end(),
        [&](const std::string& Allowed) { return Matches(Allowed, Included); });
}

bool SystemAllowed(const Rule& Row, const std::string& Included)
{
    if (Row.AnySystem) return true;
    for (const std::string& Allowed : Row.System) {
        if (Allowed == "std" && StandardHeaders.count(Included) != 0) return true;
        if (Matches(Allowed, Included)) return true;
    }
    return false;
}

bool IsSource(const fs::path& Path)
{
    const std::string Name = Path.filename().string();
    for (const std::string Ending : { ".h", ".cpp", ".h.in" })
        if (Name.size() > Ending.size() && Name.ends_with(Ending)) return true;
    return false;
}

} // namespace

int main(int Count, char** Arguments)
{
    if (Count != 2) {
        std::cerr << "usage: fettarola-check-layers TOP\n";
        return 2;
    }
    const fs::path Top = Arguments[1];
    const std::optional<std::vector<Rule>> Rules = ReadTable(Top / "CONTRIBUTING.md");
    if (!Rules) {
        std::cerr << (Top / "CONTRIBUTING.md").string() << ": no table of folders\n";
        return 2;
    }
    static const std::regex Include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    int Broken = 0;
    std::set<std::string> Uncovered;
    std::vector<fs::path> Files;
    for (const fs::directory_entry& Folder : fs::directory_iterator(Top)) {
        const std::string Name = Folder.path().filename().string();
        // Build trees and the repository's own folders hold no sources of ours.
        if (!Folder.is_directory() || Name.front() == '.' || Name.rfind("build", 0) == 0) continue;
        for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Folder.path()))
            if (Entry.is_regular_file() && IsSource(Entry.path())) Files.push_back(Entry.path());
    }
    std::sort(Files.begin(), Files.end());
    for (const fs::path& Path : Files) {
        const std::string File = fs::relative(Path, Top).generic_string();
        const Rule* Row = RuleFor(*Rules, File);
        if (Row == nullptr) {
            Uncovered.insert(FolderOf(File));
            continue;
        }
        std::ifstream In(Path);
        std::string Line;
        for (int Number = 1; std::getline(In, Line); ++Number) {
            std::smatch Found;
            if (!std::regex_search(Line, Found, Include)) continue;
            const bool Quoted = Found[1] == "\"";
            const std::string Included = Found[2];
            const bool Allowed
                = Quoted ? ProjectAllowed(*Row, File, Included) : SystemAllowed(*Row, Included);
            if (Allowed) continue;
            ++Broken;
            std::cout << File << ":" << Number << ": includes " << (Quoted ? "\"" : "<") << Included
                      << (Quoted ? "\"" : ">") << ", which " << Row->Key
                      << " may not include (the table of folders in CONTRIBUTING.md)\n";
        }
    }
    for (const std::string& Folder : Uncovered)
        std::cout << Folder << ": holds sources, but has no row in the table of folders in "
                  << "CONTRIBUTING.md\n";
    if (Broken == 0 && Uncovered.empty()) {
        std::cout << Files.size() << " files include only what the table allows\n";
        return 0;
    }
    return 1;
}
