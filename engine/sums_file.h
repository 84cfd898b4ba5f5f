// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The sums file that lies beside every set: one line for the whole source,
// then one for each piece file in the order of their numbers, in the line
// format that xxhsum prints for XXH3-128 ("xxhsum -H2"), so that the
// standard tool checks a set where Fettarola is not installed. The source's
// line comes first, so that "head -n 1" and "tail -n +2" give the joined
// file's line and the pieces' lines to "xxhsum -c -" apart.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fettarola {

// The sums file of a source is named after it: "foto.bin.xxh128".
inline constexpr std::string_view SumsExtension = ".xxh128";

// A sums file larger than this is no sums file of ours: a thousand lines of
// the longest names fit many times over.
inline constexpr std::size_t LargestSumsFile = std::size_t(1) << 20;

// An XXH3-128 hash.
struct Digest {
    std::uint64_t High = 0;
    std::uint64_t Low = 0;
    friend bool operator==(const Digest&, const Digest&) = default;
};

// XXH3-128 of a stream of bytes fed in parts, the same whatever the parts.
class Hasher {
public:
    Hasher();
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void Add(std::string_view Bytes);
    // The hash of every byte added so far; more may be added after.
    Digest Result() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

// The 32 lowercase hexadecimal digits xxhsum prints for Sum.
std::string DigestText(const Digest& Sum);
// Sum from 32 hexadecimal digits (either case); nothing for anything else.
std::optional<Digest> DigestFromText(std::string_view Text);

struct SumsLine {
    std::string Name; // a file name in the sums file's folder
    Digest Sum;
    friend bool operator==(const SumsLine&, const SumsLine&) = default;
};

// The text of a sums file: "<32 hex digits>  <name>\n" for each line. A name
// holding a backslash, a line feed or a carriage return is written escaped
// ("\\\\", "\\n", "\\r") on a line that starts with a backslash, as GNU's
// checksum tools write such names.
std::string ComposeSums(const std::vector<SumsLine>& Lines);

enum class SumsProblem {
    None,
    Empty, // no line at all
    TooLarge, // more than LargestSumsFile bytes
    NotText, // a NUL byte, which neither text nor a file name holds
    Malformed, // a line that is not "<32 hex digits>  <name>"
    TwiceNamed, // two lines name the same file
};

struct SumsReading {
    SumsProblem Problem = SumsProblem::None;
    int Line = 0; // the first line at fault, counted from 1; 0 when none
    std::vector<SumsLine> Lines; // in the file's order; empty on a problem
};

// Reads a sums file's text. Lines end in LF or CRLF, the last one may lack
// its end; an empty line at the very end is no line. Names are unescaped as
// ComposeSums escapes them; a name may hold blanks.
SumsReading ParseSums(std::string_view Text);

} // namespace fettarola
