// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/sums_file.h"

#include "engine/sums_dispatch.h"

#include <atomic>
#include <unordered_set>

// xxHash compiled into this file, as the AVX2 build is into its own: no
// library to link on any platform, and each file picks the widest vectors
// its compiler options allow.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace fettarola {

namespace {

void BaselineReset(void* State) { XXH3_128bits_reset(static_cast<XXH3_state_t*>(State)); }

void BaselineUpdate(void* State, const void* Bytes, std::size_t Size)
{
    XXH3_128bits_update(static_cast<XXH3_state_t*>(State), Bytes, Size);
}

void BaselineResult(const void* State, std::uint64_t& High, std::uint64_t& Low)
{
    const XXH128_hash_t Hash = XXH3_128bits_digest(static_cast<const XXH3_state_t*>(State));
    High = Hash.high64;
    Low = Hash.low64;
}

const HashRoutines BaselineRoutines = { BaselineReset, BaselineUpdate, BaselineResult };

std::atomic<HashPath> ChosenPath { HashPath::Fastest };

bool ProcessorRunsAvx2()
{
#if defined(FETTAROLA_AVX2_HASH)
    // libgcc's test asks the system too (XGETBV), not only the processor:
    // a system that does not save the wide registers cannot run AVX2 code.
    static const bool Runs = __builtin_cpu_supports("avx2");
    return Runs;
#else
    return false;
#endif
}

const HashRoutines& RoutinesFor(HashPath Path)
{
#if defined(FETTAROLA_AVX2_HASH)
    if (Path != HashPath::Baseline && ProcessorRunsAvx2()) return Avx2HashRoutines;
#else
    (void)Path;
#endif
    return BaselineRoutines;
}

constexpr std::size_t DigestDigits = 32;
constexpr std::string_view LowerDigits = "0123456789abcdef";

int DigitValue(char Digit)
{
    if (Digit >= '0' && Digit <= '9') return Digit - '0';
    if (Digit >= 'a' && Digit <= 'f') return Digit - 'a' + 10;
    if (Digit >= 'A' && Digit <= 'F') return Digit - 'A' + 10;
    return -1;
}

void AppendHex(std::string& Text, std::uint64_t Value)
{
    for (int Shift = 60; Shift >= 0; Shift -= 4)
        Text += LowerDigits[(Value >> Shift) & 0xF];
}

// No file name holds a NUL, and no text file: a NUL tells a file of
// another kind (UTF-16 among them). Other control bytes may stand in names,
// as POSIX allows them there.
bool IsNotText(char Byte) { return Byte == '\0'; }

bool NeedsEscape(std::string_view Name) { return Name.find_first_of("\\\n\r") != Name.npos; }

std::optional<std::string> Unescape(std::string_view Escaped)
{
    std::string Name;
    Name.reserve(Escaped.size());
    for (std::size_t At = 0; At < Escaped.size(); ++At) {
        if (Escaped[At] != '\\') {
            Name += Escaped[At];
            continue;
        }
        if (++At == Escaped.size()) return std::nullopt;
        switch (Escaped[At]) {
        case '\\':
            Name += '\\';
            break;
        case 'n':
            Name += '\n';
            break;
        case 'r':
            Name += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return Name;
}

// One line without its end: "<32 hex digits>  <name>", or the same after a
// backslash with the name escaped.
std::optional<SumsLine> ReadLine(std::string_view Line)
{
    const bool Escaped = !Line.empty() && Line.front() == '\\';
    if (Escaped) Line.remove_prefix(1);
    constexpr std::size_t NameStart = DigestDigits + 2;
    if (Line.size() <= NameStart || Line.substr(DigestDigits, 2) != "  ") return std::nullopt;
    const std::optional<Digest> Sum = DigestFromText(Line.substr(0, DigestDigits));
    if (!Sum) return std::nullopt;
    const std::string_view Name = Line.substr(NameStart);
    // A CR inside a line is no line end; a name that holds one is written
    // escaped, so a bare one means the file was mangled.
    if (Name.find('\r') != Name.npos) return std::nullopt;
    if (!Escaped) return SumsLine { std::string(Name), *Sum };
    std::optional<std::string> Unescaped = Unescape(Name);
    if (!Unescaped) return std::nullopt;
    return SumsLine { std::move(*Unescaped), *Sum };
}

SumsReading Fault(SumsProblem Problem, int Line)
{
    SumsReading Reading;
    Reading.Problem = Problem;
    Reading.Line = Line;
    return Reading;
}

} // namespace

bool HashPathRuns(HashPath Path) { return Path != HashPath::Avx2 || ProcessorRunsAvx2(); }

void SetHashPath(HashPath Path) { ChosenPath.store(Path); }

struct Hasher::State {
    // 64-byte aligned through its members; new honours that (C++17).
    XXH3_state_t Xxh3;
    const HashRoutines* Routines = nullptr;
};

Hasher::Hasher()
    : m_State(std::make_unique<State>())
{
    m_State->Routines = &RoutinesFor(ChosenPath.load());
    m_State->Routines->Reset(&m_State->Xxh3);
}

Hasher::~Hasher() = default;

void Hasher::Add(std::string_view Bytes)
{
    if (Bytes.empty()) return;
    m_State->Routines->Update(&m_State->Xxh3, Bytes.data(), Bytes.size());
}

Digest Hasher::Result() const
{
    Digest Sum;
    m_State->Routines->Result(&m_State->Xxh3, Sum.High, Sum.Low);
    return Sum;
}

// xxhsum prints XXH3-128's canonical form: the high half first, each half
// big-endian.
std::string DigestText(const Digest& Sum)
{
    std::string Text;
    Text.reserve(DigestDigits);
    AppendHex(Text, Sum.High);
    AppendHex(Text, Sum.Low);
    return Text;
}

std::optional<Digest> DigestFromText(std::string_view Text)
{
    if (Text.size() != DigestDigits) return std::nullopt;
    Digest Sum;
    for (std::size_t At = 0; At < DigestDigits; ++At) {
        const int Value = DigitValue(Text[At]);
        if (Value < 0) return std::nullopt;
        std::uint64_t& Half = At < DigestDigits / 2 ? Sum.High : Sum.Low;
        Half = (Half << 4) | std::uint64_t(Value);
    }
    return Sum;
}

std::string ComposeSums(const std::vector<SumsLine>& Lines)
{
    std::string Text;
    for (const SumsLine& Line : Lines) {
        const bool Escaped = NeedsEscape(Line.Name);
        if (Escaped) Text += '\\';
        Text += DigestText(Line.Sum);
        Text += "  ";
        if (!Escaped) {
            Text += Line.Name;
        } else {
            for (const char Byte : Line.Name) {
                if (Byte == '\\')
                    Text += "\\\\";
                else if (Byte == '\n')
                    Text += "\\n";
                else if (Byte == '\r')
                    Text += "\\r";
                else
                    Text += Byte;
            }
        }
        Text += '\n';
    }
    return Text;
}

SumsReading ParseSums(std::string_view Text)
{
    if (Text.size() > LargestSumsFile) return Fault(SumsProblem::TooLarge, 0);
    if (Text.empty()) return Fault(SumsProblem::Empty, 0);
    // Bytes that no text holds make the whole file something else (a piece,
    // a picture, UTF-16), whatever its first lines look like.
    int LineNumber = 1;
    for (const char Byte : Text) {
        if (Byte == '\n')
            ++LineNumber;
        else if (IsNotText(Byte))
            return Fault(SumsProblem::NotText, LineNumber);
    }

    SumsReading Reading;
    std::unordered_set<std::string> Names;
    LineNumber = 0;
    std::size_t At = 0;
    while (At < Text.size()) {
        ++LineNumber;
        const std::size_t End = Text.find('\n', At);
        std::string_view Line = Text.substr(At, End == Text.npos ? Text.npos : End - At);
        At = End == Text.npos ? Text.size() : End + 1;
        if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
        std::optional<SumsLine> Read = ReadLine(Line);
        if (!Read) return Fault(SumsProblem::Malformed, LineNumber);
        if (!Names.insert(Read->Name).second) return Fault(SumsProblem::TwiceNamed, LineNumber);
        Reading.Lines.push_back(std::move(*Read));
    }
    return Reading;
}

} // namespace fettarola
