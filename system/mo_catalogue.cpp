// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/mo_catalogue.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace fettarola {

namespace {

// The file opens with seven 32-bit words, in the byte order of the machine
// that wrote it, which the first word tells.
constexpr std::uint32_t Magic = 0x950412de;
constexpr std::uint32_t SwappedMagic = 0xde120495;
constexpr std::size_t HeaderWords = 7;
enum Word : std::size_t { MagicWord, RevisionWord, CountWord, OriginalsWord, TranslationsWord };
// Each text's entry in a table: its length without the ending zero byte,
// then where it starts.
constexpr std::size_t EntryBytes = 8;
// Major revisions 0 and 1 keep the tables read here; a later one may not.
constexpr std::uint32_t LastMajorRevision = 1;

class Words {
public:
    Words(std::string_view Bytes, bool Swapped)
        : m_Bytes(Bytes)
        , m_Swapped(Swapped)
    {
    }

    // The word at At, which the caller has checked lies within the bytes.
    std::uint32_t At(std::size_t Offset) const
    {
        std::uint32_t Value = 0;
        std::memcpy(&Value, m_Bytes.data() + Offset, sizeof Value);
        if (!m_Swapped) return Value;
        return (Value >> 24) | ((Value >> 8) & 0xff00) | ((Value << 8) & 0xff0000) | (Value << 24);
    }

    // Entry Index of the table at Table: the text up to its first zero
    // byte (a plural's later forms follow that one), or nothing when the
    // text or its ending zero lies past the bytes.
    std::optional<std::string_view> Text(std::uint32_t Table, std::uint32_t Index) const
    {
        const std::uint64_t Entry = std::uint64_t(Table) + std::uint64_t(Index) * EntryBytes;
        const std::uint64_t Length = At(std::size_t(Entry));
        const std::uint64_t Start = At(std::size_t(Entry) + 4);
        if (Start + Length >= m_Bytes.size() || m_Bytes[std::size_t(Start + Length)] != '\0')
            return std::nullopt;
        const std::string_view Whole = m_Bytes.substr(std::size_t(Start), std::size_t(Length));
        return Whole.substr(0, Whole.find('\0'));
    }

private:
    std::string_view m_Bytes;
    bool m_Swapped;
};

bool TableFits(std::uint32_t Table, std::uint32_t Count, std::size_t Size)
{
    return std::uint64_t(Table) + std::uint64_t(Count) * EntryBytes <= Size;
}

// The value of the header's line Name ("Language: en"), without spaces.
std::string_view HeaderField(std::string_view Header, std::string_view Name)
{
    while (!Header.empty()) {
        const std::size_t End = Header.find('\n');
        std::string_view Line = Header.substr(0, End);
        Header = End == std::string_view::npos ? std::string_view() : Header.substr(End + 1);
        if (!Line.starts_with(Name) || !Line.substr(Name.size()).starts_with(':')) continue;
        Line.remove_prefix(Name.size() + 1);
        while (!Line.empty() && Line.front() == ' ')
            Line.remove_prefix(1);
        while (!Line.empty() && (Line.back() == ' ' || Line.back() == '\r'))
            Line.remove_suffix(1);
        return Line;
    }
    return {};
}

} // namespace

std::unique_ptr<MoCatalogue> MoCatalogue::Read(std::string_view Bytes)
{
    if (Bytes.size() < HeaderWords * 4) return nullptr;
    std::uint32_t First = 0;
    std::memcpy(&First, Bytes.data(), sizeof First);
    if (First != Magic && First != SwappedMagic) return nullptr;

    std::unique_ptr<MoCatalogue> Made(new MoCatalogue);
    Made->m_Bytes.assign(Bytes);
    const std::string_view Kept = Made->m_Bytes;
    const Words File(Kept, First == SwappedMagic);
    if (File.At(RevisionWord * 4) >> 16 > LastMajorRevision) return nullptr;
    const std::uint32_t Count = File.At(CountWord * 4);
    const std::uint32_t Originals = File.At(OriginalsWord * 4);
    const std::uint32_t Translations = File.At(TranslationsWord * 4);
    if (!TableFits(Originals, Count, Kept.size()) || !TableFits(Translations, Count, Kept.size()))
        return nullptr;

    Made->m_Translations.reserve(Count);
    for (std::uint32_t Index = 0; Index < Count; ++Index) {
        const std::optional<std::string_view> Original = File.Text(Originals, Index);
        const std::optional<std::string_view> Translation = File.Text(Translations, Index);
        if (!Original || !Translation) return nullptr;
        if (Original->empty())
            Made->m_Language = HeaderField(*Translation, "Language");
        else
            Made->m_Translations.emplace(*Original, *Translation);
    }
    return Made;
}

std::string_view MoCatalogue::Find(std::string_view Id) const
{
    const auto Found = m_Translations.find(Id);
    return Found == m_Translations.end() ? std::string_view() : Found->second;
}

std::string_view MoCatalogue::Language() const { return m_Language; }

} // namespace fettarola
