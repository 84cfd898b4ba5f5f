// SPDX-License-Identifier: GPL-3.0-or-later

// Checks every #include of the project against layers.rules, at the top of
// the tree: which project folders and files, and which system or toolkit
// headers, each folder's files may include. The file is the one statement
// of the layers; this check keeps the code and it from drifting.
//
//   fettarola-check-layers TOP
//
// The files checked are the C and C++ sources and headers (and resource
// scripts) of the tree: those git lists, tracked or new but not ignored,
// when TOP is a git checkout; otherwise every file under TOP. Files not
// tracked in a CMake build tree (a folder holding a CMakeCache.txt) are
// left out. An include (#include, #include_next, #import, or a header
// unit's import) is judged by the file the compiler reaches, its name
// cleared of "." and "..", backslashes and symbolic links.
//
// Prints each include that breaks the rules, and each one it cannot read
// (a name made by a macro), as FILE:LINE, and each source file no row
// covers; exits 1 if there is any, 2 when the rules cannot be read.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const RulesName = "layers.rules";

// A row of the rules: the files it covers (a folder "engine/", or a
// pattern: "sysinfo/win32_*") and what they may include.
struct Rule {
    std::string Key;
    std::vector<std::string> Project; // "engine/", "commands/piece_size.h", "*"
    std::vector<std::string> System; // "unistd.h", "Q*", "std", "*"
};

struct Rules {
    std::vector<Rule> Rows;
    std::set<std::string> Generated;
};

// The C++ standard library's headers, which "<std>" allows; the C library
// is among them in its <cstdio> spelling.
const std::set<std::string> StandardHeaders = { "algorithm", "any", "array", "atomic", "barrier",
    "bit", "bitset", "cassert", "cctype", "cerrno", "cfenv", "cfloat", "charconv", "chrono",
    "cinttypes", "climits", "clocale", "cmath", "codecvt", "compare", "complex", "concepts",
    "condition_variable", "coroutine", "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint",
    "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque", "exception",
    "execution", "expected", "filesystem", "flat_map", "flat_set", "format", "forward_list",
    "fstream", "functional", "future", "generator", "initializer_list", "iomanip", "ios", "iosfwd",
    "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "mdspan",
    "memory", "memory_resource", "mutex", "new", "numbers", "numeric", "optional", "ostream",
    "print", "queue", "random", "ranges", "ratio", "regex", "scoped_allocator", "semaphore", "set",
    "shared_mutex", "source_location", "span", "spanstream", "sstream", "stack", "stacktrace",
    "stdexcept", "stdfloat", "stop_token", "streambuf", "string", "string_view", "syncstream",
    "system_error", "thread", "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map",
    "unordered_set", "utility", "valarray", "variant", "vector", "version" };

// The endings of the files checked, compared without case (".C", ".H").
const std::vector<std::string> SourceEndings = { ".c", ".cc", ".cp", ".cpp", ".cxx", ".c++",
    ".cppm", ".ccm", ".cxxm", ".c++m", ".ixx", ".mpp", ".h", ".hh", ".hp", ".hpp", ".hxx", ".h++",
    ".inl", ".ipp", ".tpp", ".tcc", ".txx", ".inc", ".rc" };

std::string Lower(std::string Text)
{
    for (char& Each : Text)
        if (Each >= 'A' && Each <= 'Z') Each = static_cast<char>(Each - 'A' + 'a');
    return Text;
}

// A template the build turns into a source ("x.h.in") counts as one.
bool IsSource(const std::string& Path)
{
    std::string Name = Lower(fs::path(Path).filename().string());
    if (Name.ends_with(".in")) Name.resize(Name.size() - 3);
    return std::any_of(SourceEndings.begin(), SourceEndings.end(), [&](const std::string& Ending) {
        return Name.size() > Ending.size() && Name.ends_with(Ending);
    });
}

std::vector<std::string> Words(const std::string& Line)
{
    std::vector<std::string> Result;
    std::istringstream In(Line);
    for (std::string Word; In >> Word;)
        Result.push_back(Word);
    return Result;
}

// Reads the rules; on a fault, says which line and why on standard error.
std::optional<Rules> ReadRules(const fs::path& Path)
{
    std::ifstream In(Path);
    if (!In) {
        std::cerr << Path.string() << ": cannot be read\n";
        return std::nullopt;
    }
    Rules Read;
    Rule* Current = nullptr;
    std::string Line;
    for (int Number = 1; std::getline(In, Line); ++Number) {
        const std::string Where = Path.string() + ":" + std::to_string(Number) + ": ";
        const std::size_t Hash = Line.find('#');
        if (Hash != std::string::npos) Line.resize(Hash);
        std::vector<std::string> Entries = Words(Line);
        if (Entries.empty()) continue;
        if (Line.front() != ' ' && Line.front() != '\t') {
            const std::string Key = Entries.front();
            Entries.erase(Entries.begin());
            if (Key == "generated") {
                Read.Generated.insert(Entries.begin(), Entries.end());
                Current = nullptr;
                continue;
            }
            const bool Taken = std::any_of(Read.Rows.begin(), Read.Rows.end(),
                [&](const Rule& Row) { return Row.Key == Key; });
            if (Taken || Key.front() == '<' || Key.front() == '/' || Key == "*") {
                std::cerr << Where << "\"" << Key << "\" cannot start a row\n";
                return std::nullopt;
            }
            Read.Rows.push_back(Rule { Key, {}, {} });
            Current = &Read.Rows.back();
        } else if (Current == nullptr) {
            std::cerr << Where << "a line that goes on with no row above it\n";
            return std::nullopt;
        }
        for (const std::string& Entry : Entries) {
            if (Entry.front() != '<') {
                Current->Project.push_back(Entry);
                continue;
            }
            if (Entry.size() < 3 || Entry.back() != '>') {
                std::cerr << Where << "\"" << Entry << "\" is not a <header>\n";
                return std::nullopt;
            }
            Current->System.push_back(Entry.substr(1, Entry.size() - 2));
        }
    }
    if (Read.Rows.empty()) {
        std::cerr << Path.string() << ": no rows\n";
        return std::nullopt;
    }
    return Read;
}

bool Matches(const std::string& Pattern, const std::string& Name)
{
    // A folder covers everything under it; otherwise shell patterns.
    if (Pattern.back() == '/') return Name.starts_with(Pattern);
    return ::fnmatch(Pattern.c_str(), Name.c_str(), 0) == 0;
}

// The most precise row for a file: the longest key that covers it.
const Rule* RuleFor(const Rules& Read, const std::string& File)
{
    const Rule* Best = nullptr;
    for (const Rule& Each : Read.Rows)
        if (Matches(Each.Key, File) && (Best == nullptr || Each.Key.size() > Best->Key.size()))
            Best = &Each;
    return Best;
}

// "engine/" for "engine/split_file.cpp"; "" for a file at the top.
std::string FolderOf(const std::string& File) { return File.substr(0, File.find('/') + 1); }

bool ProjectAllowed(const Rule& Row, const std::string& File, const std::string& Reached)
{
    if (FolderOf(Reached) == FolderOf(File)) return true;
    return std::any_of(Row.Project.begin(), Row.Project.end(),
        [&](const std::string& Allowed) { return Matches(Allowed, Reached); });
}

bool SystemAllowed(const Rule& Row, const std::string& Header)
{
    for (const std::string& Allowed : Row.System) {
        if (Allowed == "std" && StandardHeaders.contains(Header)) return true;
        if (Allowed != "std" && Matches(Allowed, Header)) return true;
    }
    return false;
}

// The text with each backslash-newline removed, and for each character
// left the line it stood on.
struct Spliced {
    std::string Text;
    std::vector<int> Lines;
};

Spliced Splice(const std::string& Text)
{
    Spliced Result;
    int Line = 1;
    for (std::size_t At = 0; At < Text.size(); ++At) {
        if (Text[At] == '\\') {
            // GCC also takes blanks between the backslash and the newline.
            std::size_t End = At + 1;
            while (
                End < Text.size() && (Text[End] == ' ' || Text[End] == '\t' || Text[End] == '\r'))
                ++End;
            if (End < Text.size() && Text[End] == '\n') {
                At = End;
                ++Line;
                continue;
            }
        }
        Result.Text += Text[At];
        Result.Lines.push_back(Line);
        if (Text[At] == '\n') ++Line;
    }
    return Result;
}

bool IsWordCharacter(char Each)
{
    return (Each >= 'a' && Each <= 'z') || (Each >= 'A' && Each <= 'Z')
        || (Each >= '0' && Each <= '9') || Each == '_';
}

// The text with comments and the insides of raw strings blanked out
// (newlines kept, so that every character stays on its line), and the
// other literals left as they are.
std::string Blanked(std::string Text)
{
    std::size_t At = 0;
    const auto Blank = [&](std::size_t From, std::size_t To) {
        for (std::size_t Each = From; Each < To && Each < Text.size(); ++Each)
            if (Text[Each] != '\n') Text[Each] = ' ';
    };
    while (At < Text.size()) {
        const char Each = Text[At];
        if (Text.compare(At, 2, "//") == 0) {
            const std::size_t End = Text.find('\n', At);
            Blank(At, End);
            At = End == std::string::npos ? Text.size() : End;
        } else if (Text.compare(At, 2, "/*") == 0) {
            const std::size_t End = Text.find("*/", At + 2);
            const std::size_t Stop = End == std::string::npos ? Text.size() : End + 2;
            Blank(At, Stop);
            At = Stop;
        } else if (Each == '"' && At > 0 && Text[At - 1] == 'R'
            && (At < 2 || !IsWordCharacter(Text[At - 2]) || Text[At - 2] == '8'
                || Text[At - 2] == 'u' || Text[At - 2] == 'U' || Text[At - 2] == 'L')) {
            // R"delimiter( ... )delimiter"
            const std::size_t Open = Text.find('(', At);
            if (Open == std::string::npos) break;
            const std::string Close = ")" + Text.substr(At + 1, Open - At - 1) + "\"";
            const std::size_t End = Text.find(Close, Open);
            const std::size_t Stop = End == std::string::npos ? Text.size() : End;
            Blank(Open + 1, Stop);
            At = Stop + Close.size();
        } else if (Each == '"' || Each == '\'') {
            // A quote inside a number is a digit separator (1'000).
            std::size_t Start = At;
            while (Start > 0 && (IsWordCharacter(Text[Start - 1]) || Text[Start - 1] == '.'))
                --Start;
            if (Each == '\'' && Start < At && Text[Start] >= '0' && Text[Start] <= '9') {
                ++At;
                continue;
            }
            // A literal ends at its closing quote, or at the end of its line.
            ++At;
            while (At < Text.size() && Text[At] != Each && Text[At] != '\n')
                At += Text[At] == '\\' ? 2 : 1;
            if (At < Text.size() && Text[At] == Each) ++At;
        } else {
            ++At;
        }
    }
    return Text;
}

// An #include (or #include_next, #import) as written: its line, the name
// between its quotes or angle brackets and which of the two; or, when it
// cannot be read, what follows the directive.
struct Directive {
    int Line = 0;
    char Opening = 0; // '"', '<', or 0 when unreadable
    std::string Name;
};

const char* const Blanks = " \t\r\f\v";

// The word of Line that starts at or after From (past blanks), and where it ends.
std::string WordAt(const std::string& Line, std::size_t From, std::size_t& End)
{
    const std::size_t Word = Line.find_first_not_of(Blanks, From);
    End = Word == std::string::npos ? Line.size() : Word;
    while (End < Line.size() && IsWordCharacter(Line[End]))
        ++End;
    return Word == std::string::npos ? "" : Line.substr(Word, End - Word);
}

std::vector<Directive> Includes(std::string Source)
{
    // GCC reads past a byte order mark.
    if (Source.starts_with("\xEF\xBB\xBF")) Source.replace(0, 3, "   ");
    const Spliced Joined = Splice(Source);
    const std::string Text = Blanked(Joined.Text);
    std::vector<Directive> Found;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos) End = Text.size();
        const std::string Line = Text.substr(Start, End - Start);
        const std::size_t At = Line.find_first_not_of(Blanks);
        // "#", its digraph "%:" and its trigraph "??="; or a header unit
        // imported by a module ("import <x>;", "export import \"x\";").
        std::size_t After = std::string::npos;
        bool Imported = false;
        if (At != std::string::npos) {
            if (Line.compare(At, 1, "#") == 0)
                After = At + 1;
            else if (Line.compare(At, 2, "%:") == 0)
                After = At + 2;
            else if (Line.compare(At, 3, "?\?=") == 0)
                After = At + 3;
            else
                Imported = true;
        }
        std::size_t WordEnd = 0;
        std::string Name;
        if (Imported) {
            Name = WordAt(Line, At, WordEnd);
            if (Name == "export") Name = WordAt(Line, WordEnd, WordEnd);
            const std::size_t Next = Line.find_first_not_of(Blanks, WordEnd);
            if (Name != "import" || Next == std::string::npos
                || (Line[Next] != '<' && Line[Next] != '"'))
                Name.clear();
        } else if (After != std::string::npos) {
            Name = WordAt(Line, After, WordEnd);
        }
        if (Name == "include" || Name == "include_next" || Name == "import") {
            Directive Made;
            Made.Line = Joined.Lines[Start + At];
            const std::size_t Open = Line.find_first_not_of(Blanks, WordEnd);
            const char Opening = Open == std::string::npos ? 0 : Line[Open];
            const char Closing = Opening == '<' ? '>' : '"';
            const std::size_t Close = (Opening == '<' || Opening == '"')
                ? Line.find(Closing, Open + 1)
                : std::string::npos;
            if (Close != std::string::npos && Close > Open + 1) {
                Made.Opening = Opening;
                Made.Name = Line.substr(Open + 1, Close - Open - 1);
            } else {
                Made.Name = Open == std::string::npos ? "" : Line.substr(Open);
                while (!Made.Name.empty()
                    && std::isspace(static_cast<unsigned char>(Made.Name.back())))
                    Made.Name.pop_back();
            }
            Found.push_back(Made);
        }
        Start = End + 1;
    }
    return Found;
}

// Name with "." and ".." taken away and backslashes as slashes; a name
// that climbs above where it starts keeps its leading "..".
std::string Normalised(std::string Name)
{
    std::replace(Name.begin(), Name.end(), '\\', '/');
    return fs::path(Name).lexically_normal().generic_string();
}

bool ClimbsOut(const std::string& Normal) { return Normal == ".." || Normal.starts_with("../"); }

struct Reach {
    enum class Kind { Project, Outside, Absolute };
    Kind What = Kind::Project;
    std::string Path; // from the top of the tree
};

// Where a quoted include of File reaches: first beside File, as the
// compiler looks, then from the top of the tree; an existing file through
// its real path (links and ".." as the system takes them), a generated one
// by its name.
Reach QuotedReach(
    const fs::path& Top, const Rules& Read, const std::string& File, const std::string& Name)
{
    std::string Written = Name;
    std::replace(Written.begin(), Written.end(), '\\', '/');
    const bool Drive = Written.size() > 1 && Written[1] == ':'
        && std::isalpha(static_cast<unsigned char>(Written[0]));
    if (Written.starts_with("/") || Drive) return { Reach::Kind::Absolute, Written };
    const fs::path RealTop = fs::canonical(Top);
    const std::string Beside = fs::path(File).parent_path().generic_string();
    for (const std::string& From : { Beside, std::string() }) {
        const std::string Joined = From.empty() ? Written : From + "/" + Written;
        std::error_code Failed;
        const fs::path Real = fs::canonical(Top / Joined, Failed);
        if (!Failed && fs::is_regular_file(Real)) {
            const std::string Relative = Real.lexically_relative(RealTop).generic_string();
            if (Relative.empty() || ClimbsOut(Relative)) return { Reach::Kind::Outside, Joined };
            return { Reach::Kind::Project, Relative };
        }
        const std::string Normal = Normalised(Joined);
        if (!ClimbsOut(Normal)
            && (Read.Generated.contains(Normal) || fs::is_regular_file(Top / (Normal + ".in"))))
            return { Reach::Kind::Project, Normal };
    }
    // Nothing of the tree: judged by its name from the top.
    const std::string Normal = Normalised(Written);
    if (ClimbsOut(Normal)) return { Reach::Kind::Outside, Normal };
    return { Reach::Kind::Project, Normal };
}

// Runs Command and gives what it wrote, or nothing if it failed.
std::optional<std::string> Output(const std::string& Command)
{
    FILE* Pipe = ::popen(Command.c_str(), "r");
    if (Pipe == nullptr) return std::nullopt;
    std::string Text;
    char Buffer[4096];
    for (std::size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
        Text.append(Buffer, Got);
    const int Status = ::pclose(Pipe);
    if (Status == -1 || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return std::nullopt;
    return Text;
}

std::string ShellQuoted(const std::string& Text)
{
    std::string Quoted = "'";
    for (const char Each : Text)
        Quoted += Each == '\'' ? std::string("'\\''") : std::string(1, Each);
    return Quoted + "'";
}

// Whether File, relative to Top, lies in a CMake build tree: a folder
// holding a CMakeCache.txt. Known keeps the folders already looked at.
bool InBuildTree(const fs::path& Top, const std::string& File, std::map<fs::path, bool>& Known)
{
    for (fs::path Folder = fs::path(File).parent_path(); !Folder.empty();
         Folder = Folder.parent_path()) {
        const auto [Found, New] = Known.try_emplace(Folder, false);
        if (New) Found->second = fs::exists(Top / Folder / "CMakeCache.txt");
        if (Found->second) return true;
    }
    return false;
}

// The tree's files, relative to Top. When Top is the top of a git
// checkout, those git lists: every tracked file, and the new ones it does
// not ignore but those of a build tree someone made inside. Otherwise
// every file but those of .git and of CMake build trees.
std::vector<std::string> TreeFiles(const fs::path& Top)
{
    std::vector<std::string> Files;
    std::map<fs::path, bool> Known;
    const std::string Git = "git -C " + ShellQuoted(Top.string());
    const std::optional<std::string> Prefix = Output(Git + " rev-parse --show-prefix 2>/dev/null");
    if (Prefix && Prefix->find_first_not_of("\n") == std::string::npos) {
        const std::optional<std::string> Tracked = Output(Git + " ls-files -z --cached");
        const std::optional<std::string> New
            = Output(Git + " ls-files -z --others --exclude-standard");
        if (Tracked && New) {
            std::istringstream InTracked(*Tracked);
            for (std::string Name; std::getline(InTracked, Name, '\0');)
                if (fs::is_regular_file(Top / Name)) Files.push_back(Name);
            std::istringstream InNew(*New);
            for (std::string Name; std::getline(InNew, Name, '\0');)
                if (fs::is_regular_file(Top / Name) && !InBuildTree(Top, Name, Known))
                    Files.push_back(Name);
            return Files;
        }
    }
    for (auto It = fs::recursive_directory_iterator(Top); It != fs::recursive_directory_iterator();
         ++It) {
        if (It->is_directory()
            && (It->path().filename() == ".git" || fs::exists(It->path() / "CMakeCache.txt"))) {
            It.disable_recursion_pending();
            continue;
        }
        if (It->is_regular_file()) Files.push_back(fs::relative(It->path(), Top).generic_string());
    }
    return Files;
}

} // namespace

int main(int Count, char** Arguments)
{
    if (Count != 2) {
        std::cerr << "usage: fettarola-check-layers TOP\n";
        return 2;
    }
    const fs::path Top = Arguments[1];
    const std::optional<Rules> Read = ReadRules(Top / RulesName);
    if (!Read) return 2;
    std::vector<std::string> Files;
    for (const std::string& File : TreeFiles(Top))
        if (IsSource(File)) Files.push_back(File);
    std::sort(Files.begin(), Files.end());

    int Broken = 0;
    std::map<std::string, std::string> Uncovered; // folder, or top file: its first file
    for (const std::string& File : Files) {
        const Rule* Row = RuleFor(*Read, File);
        if (Row == nullptr) {
            Uncovered.emplace(FolderOf(File).empty() ? File : FolderOf(File), File);
            continue;
        }
        std::ifstream In(Top / File, std::ios::binary);
        if (!In) {
            std::cout << File << ": cannot be read\n";
            ++Broken;
            continue;
        }
        const std::string Source { std::istreambuf_iterator<char>(In), {} };
        for (const Directive& Each : Includes(Source)) {
            const std::string At = File + ":" + std::to_string(Each.Line) + ": ";
            if (Each.Opening == 0) {
                std::cout << At << "an #include this check cannot read (a name made by a macro, "
                          << "or none): \"" << Each.Name << "\"\n";
                ++Broken;
                continue;
            }
            const std::string Written
                = Each.Opening == '"' ? "\"" + Each.Name + "\"" : "<" + Each.Name + ">";
            std::string Judged;
            bool Allowed = false;
            if (Each.Opening == '"') {
                const Reach Reached = QuotedReach(Top, *Read, File, Each.Name);
                if (Reached.What != Reach::Kind::Project) {
                    std::cout << At << "includes " << Written
                              << (Reached.What == Reach::Kind::Absolute
                                         ? ", an absolute path\n"
                                         : ", which reaches out of the tree\n");
                    ++Broken;
                    continue;
                }
                Judged = Reached.Path;
                Allowed = ProjectAllowed(*Row, File, Judged);
            } else {
                Judged = Normalised(Each.Name);
                if (ClimbsOut(Judged) || Judged.starts_with("/")) {
                    std::cout << At << "includes " << Written
                              << ", which climbs out of the folders of headers\n";
                    ++Broken;
                    continue;
                }
                Allowed = SystemAllowed(*Row, Judged);
            }
            if (Allowed) continue;
            ++Broken;
            std::cout << At << "includes " << Written;
            if (Judged != Each.Name) std::cout << " (" << Judged << ")";
            std::cout << ", which " << Row->Key << " may not include (" << RulesName << ")\n";
        }
    }
    for (const auto& [Where, First] : Uncovered) {
        if (Where == First)
            std::cout << Where << ": a source file at the top, which no row of " << RulesName
                      << " covers\n";
        else
            std::cout << Where << ": holds sources (" << First << "), which no row of " << RulesName
                      << " covers\n";
    }
    if (Broken == 0 && Uncovered.empty()) {
        std::cout << Files.size() << " files include only what " << RulesName << " allows\n";
        return 0;
    }
    return 1;
}
