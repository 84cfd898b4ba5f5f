// SPDX-License-Identifier: GPL-3.0-or-later

// The language fettarola-cli speaks, as the user's environment chooses it:
// the real program in an environment holding nothing but the row's
// variables, through what a user meets first: a split that works, one that
// is refused, a usage error, a failure of the system, the help and the
// progress line.

#include "tests/cli/cli_run.h"
#include "tests/cli/cli_terminal.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <regex>
#include <unistd.h>

namespace fettarola::testing {
namespace {

enum class Language { Italian, English };

struct LanguageRow {
    const char* Name;
    std::vector<std::string> Environment;
    // The locale the row needs installed to mean what it says.
    const char* Needs;
    Language Expected;
};

// What each language says; {A} and {B} stand for names the test fills in.
struct Said {
    std::string Split; // a split into 3 pieces, from {A} to {B}
    std::string TooSmall;
    std::string Usage;
    std::string Missing; // check of a first piece {A} that does not exist
    std::string HelpStart;
    std::string Progress; // a drawn row of the progress line, as a regex
};

const Said& SaidIn(Language Chosen)
{
    static const Said Italian {
        "Operazione completata correttamente. Il file è stato suddiviso in 3 pezzi, da '{A}' "
        "a '{B}'.\n",
        "Grandezza file: Questo file è più piccolo della grandezza in cui va suddiviso!\n"
        "Errore durante la suddivisione del file...\n",
        "fettarola-cli: numero di pezzi non valido: 1 (da 2 a 999)\n"
        "Usa 'fettarola-cli --help' per l'aiuto.\n",
        "{A}: il primo pezzo non si può leggere: File non trovato: {A}\n",
        "Uso:\n",
        R"(Splitta file : \d+ \(\d+ Kb\)  \d+ %  \d+,\d\d di 48,00 MiB)",
    };
    static const Said English {
        "Operation completed successfully. The file has been split into 3 pieces, from '{A}' "
        "to '{B}'.\n",
        "File size: This file is smaller than the size it is to be split into!\n"
        "Error while splitting the file...\n",
        "fettarola-cli: invalid number of pieces: 1 (from 2 to 999)\n"
        "Use 'fettarola-cli --help' for help.\n",
        "{A}: the first piece cannot be read: File not found: {A}\n",
        "Usage:\n",
        R"(Splitting file : \d+ \(\d+ Kb\)  \d+%  \d+\.\d\d of 48\.00 MiB)",
    };
    return Chosen == Language::English ? English : Italian;
}

std::string Filled(std::string Text, const std::string& A, const std::string& B = {})
{
    for (const auto& [Mark, Name] : { std::pair { "{A}", A }, std::pair { "{B}", B } }) {
        for (std::size_t At; (At = Text.find(Mark)) != std::string::npos;)
            Text.replace(At, 3, Name);
    }
    return Text;
}

class CliLanguageTest : public ::testing::TestWithParam<LanguageRow> {
protected:
    void SetUp() override
    {
        const char* Needs = GetParam().Needs;
        if (Needs == nullptr) return;
        const locale_t Found = ::newlocale(LC_ALL_MASK, Needs, locale_t {});
        if (Found == locale_t {})
            GTEST_SKIP() << "the locale " << Needs << " is not installed (Debian: locales-all)";
        ::freelocale(Found);
    }

    // "env -i" and the row's variables: nothing of the tester's own
    // environment reaches the program.
    std::vector<std::string> Before() const
    {
        std::vector<std::string> Words = { "env", "-i", "PATH=/usr/bin:/bin" };
        Words.insert(Words.end(), GetParam().Environment.begin(), GetParam().Environment.end());
        return Words;
    }

    CliRun Run(std::vector<std::string> Arguments) const
    {
        return RunCli(std::move(Arguments), { .Before = Before() });
    }

    TempFolder Folder;
};

const LanguageRow Rows[] = {
    { "EnglishLocale", { "LANG=en_US.UTF-8" }, "en_US.UTF-8", Language::English },
    // gettext reads LANGUAGE only when the locale of LC_MESSAGES is not C:
    // the C locale promises plain ASCII, which a catalogue need not keep to,
    // so a user in it gets the program's own texts.
    { "LanguageAloneInTheCLocale", { "LANGUAGE=en" }, nullptr, Language::Italian },
    { "LanguageOverAnItalianLocale", { "LANGUAGE=en", "LANG=it_IT.UTF-8" }, "it_IT.UTF-8",
        Language::English },
    { "CAllOverAnEnglishLang", { "LC_ALL=C", "LANG=en_US.UTF-8" }, "en_US.UTF-8",
        Language::Italian },
    { "ItalianLocale", { "LANG=it_IT.UTF-8" }, "it_IT.UTF-8", Language::Italian },
    // No German catalogue: the program's own language, not English.
    { "GermanLocale", { "LANG=de_DE.UTF-8" }, "de_DE.UTF-8", Language::Italian },
};

TEST_P(CliLanguageTest, MessagesHelpAndProgressAreInTheLanguageChosen)
{
    const Said& Expected = SaidIn(GetParam().Expected);

    const std::string Path = Folder.Write("prova.zip", PatternBytes(250000));
    const CliRun Split = Run({ "split", Path, "--size", "100" });
    EXPECT_EQ(Split.Status, 0);
    EXPECT_EQ(Split.Err, Filled(Expected.Split, Folder / "prova.000", Folder / "prova.002"));

    const CliRun TooSmall = Run({ "split", Folder.Write("piccolo.txt", "poco"), "--size", "100" });
    EXPECT_EQ(TooSmall.Status, 1);
    EXPECT_EQ(TooSmall.Err, Expected.TooSmall);

    const CliRun Usage = Run({ "split", Path, "--pieces", "1" });
    EXPECT_EQ(Usage.Status, 2);
    EXPECT_EQ(Usage.Err, Expected.Usage);

    const CliRun Missing = Run({ "check", Folder / "manca.000" });
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_EQ(Missing.Err, Filled(Expected.Missing, Folder / "manca.000"));

    const CliRun Help = Run({ "--help" });
    EXPECT_EQ(Help.Status, 0);
    EXPECT_TRUE(Help.Out.starts_with(Expected.HelpStart)) << Help.Out;
    EXPECT_EQ(LinesWiderThan(Help.Out, 80), std::vector<std::string> {});

    // Sparse, so that it costs no disk, and held still now and then so that
    // rows are drawn on a fast disk too.
    const std::string Large = Folder.Write("grande.img", "");
    ASSERT_EQ(::truncate(Large.c_str(), 48 << 20), 0);
    TerminalRun Progress({ "split", Large, "-q", "-b", "1M" }, 200, Before());
    EXPECT_EQ(Progress.FinishInSteps(), 0) << Progress.Screen();
    const std::regex Drawn(Expected.Progress);
    bool Seen = false;
    for (const std::string& Row : DrawnRows(Progress.Screen()))
        Seen = Seen || std::regex_search(Row, Drawn);
    EXPECT_TRUE(Seen) << Progress.Screen();
}

INSTANTIATE_TEST_SUITE_P(Environments, CliLanguageTest, ::testing::ValuesIn(Rows),
    [](const ::testing::TestParamInfo<LanguageRow>& Row) { return Row.param.Name; });

} // namespace
} // namespace fettarola::testing
