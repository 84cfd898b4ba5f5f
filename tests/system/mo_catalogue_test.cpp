// SPDX-License-Identifier: GPL-3.0-or-later

// The reader of compiled catalogues against msgfmt's own output: the
// fixture (mo_fixture.po) compiled by the build in both byte orders, read
// whole, cut short and damaged field by field.

#include "system/mo_catalogue.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>

namespace fettarola::testing {
namespace {

struct Compiled {
    const char* Name;
    const char* Path;
};

void PrintTo(const Compiled& Which, std::ostream* Out) { *Out << Which.Name; }

std::string Contents(const char* Path)
{
    std::ifstream File(Path, std::ios::binary);
    return { std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>() };
}

class MoCatalogueTest : public ::testing::TestWithParam<Compiled> {
protected:
    void SetUp() override
    {
        Bytes = Contents(GetParam().Path);
        ASSERT_FALSE(Bytes.empty()) << "cannot read " << GetParam().Path;
    }
    std::string Bytes;
};

TEST_P(MoCatalogueTest, FindsEachKindOfEntryAndNothingElse)
{
    const auto Catalogue = MoCatalogue::Read(Bytes);
    ASSERT_NE(Catalogue, nullptr);
    EXPECT_EQ(Catalogue->Language(), "en");
    const std::pair<std::string, std::string> Cases[] = {
        { "Unisci", "Join" },
        { " Il file non è stato ricomposto.", " The file has not been joined." },
        { "Prima riga\nseconda riga, più lunga\n", "First line\nsecond line, longer\n" },
        // The same text with and without a context: two entries.
        { std::string("separatore decimale\x04,"), "." },
        { ",", ", " },
        // A plural's first form; its plural text is no key of its own.
        { "un pezzo", "one piece" },
        { "%d pezzi", "" },
        // Left out by msgfmt: untranslated and fuzzy.
        { "Non tradotto", "" },
        { "Incerto", "" },
        // The header is no translation, and a key's start is not the key.
        { "", "" },
        { "Unisc", "" },
    };
    for (const auto& [Id, Expected] : Cases)
        EXPECT_EQ(Catalogue->Find(Id), Expected) << Id;
}

TEST_P(MoCatalogueTest, RefusesTheFileCutShortAnywhere)
{
    // msgfmt writes the texts last, so any cut loses at least the zero
    // byte that ends the last one.
    for (std::size_t Length = 0; Length < Bytes.size(); ++Length)
        EXPECT_EQ(MoCatalogue::Read(std::string_view(Bytes).substr(0, Length)), nullptr)
            << Length << " of " << Bytes.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, MoCatalogueTest,
    ::testing::Values(Compiled { "LittleEndian", FETTAROLA_MO_LITTLE },
        Compiled { "BigEndian", FETTAROLA_MO_BIG }),
    [](const ::testing::TestParamInfo<Compiled>& Info) { return std::string(Info.param.Name); });

std::uint32_t WordAt(const std::string& Bytes, std::size_t Offset)
{
    std::uint32_t Value = 0;
    for (std::size_t Byte = 4; Byte-- > 0;)
        Value = Value << 8 | std::uint8_t(Bytes[Offset + Byte]);
    return Value;
}

void PutWord(std::string& Bytes, std::size_t Offset, std::uint32_t Value)
{
    for (std::size_t Byte = 0; Byte < 4; ++Byte)
        Bytes[Offset + Byte] = char(Value >> (8 * Byte) & 0xff);
}

TEST(MoCatalogueDamageTest, RefusesEachDamagedField)
{
    const std::string Whole = Contents(FETTAROLA_MO_LITTLE);
    ASSERT_NE(MoCatalogue::Read(Whole), nullptr);
    const std::uint32_t Size = std::uint32_t(Whole.size());
    const std::uint32_t Originals = WordAt(Whole, 12);
    const std::uint32_t Translations = WordAt(Whole, 16);
    // The first text of each table: its length, then its start.
    const std::uint32_t FirstStart = WordAt(Whole, Originals + 4);
    const std::uint32_t FirstLength = WordAt(Whole, Originals);
    struct Case {
        const char* What;
        std::uint32_t Offset;
        std::uint32_t Word;
    };
    const Case Cases[] = {
        { "another magic number", 0, 0x950412df },
        { "major revision 2", 4, 0x00020000 },
        { "more texts than the tables hold", 8, 0x10000000 },
        { "the originals' table past the end", 12, Size - 4 },
        { "the translations' table past the end", 16, Size - 8 },
        { "a text starting past the end", Originals + 4, Size },
        { "a length that wraps past 4 GiB", Translations, 0xffffffff },
    };
    for (const Case& Each : Cases) {
        std::string Damaged = Whole;
        PutWord(Damaged, Each.Offset, Each.Word);
        EXPECT_EQ(MoCatalogue::Read(Damaged), nullptr) << Each.What;
    }
    std::string Unended = Whole;
    Unended[FirstStart + FirstLength] = 'x';
    EXPECT_EQ(MoCatalogue::Read(Unended), nullptr) << "a text without its zero byte";
}

} // namespace
} // namespace fettarola::testing
