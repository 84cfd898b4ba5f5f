// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/form_procedures.h"

#include "engine/split_file.h"
#include "tests/support/recording_engine.h"
#include "tests/support/scripted_host.h"
#include "tests/support/scripted_window.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace fettarola::testing {
namespace {

// The controls as a window would hold them: the list filled as the window
// fills it, its last entry selected.
class FakeControls : public FormControls {
public:
    // Nineteen entries, 100 Kb to 1900 Kb in steps of 100, each carrying its size in Kb as data;
    // the last, index 18, is selected and its text fills the field, so an untouched form asks for
    // 1900 Kb.
    FakeControls()
    {
        for (std::int32_t Size = 100; Size <= 1900; Size += 100)
            Items.emplace_back(std::to_string(Size) + " Kb", Size);
        Selected = int(Items.size()) - 1;
        Field = Items.back().first;
    }
    // Each override hands back a public field below, so a test steers the procedures by setting
    // Box, Selected, Field, Items or Owner directly.
    std::string BoxText() const override { return Box; }
    void SetBoxText(const std::string& Text) override { Box = Text; }
    int SelectedSize() const override { return Selected; }
    std::string SizeItemText(int Index) const override { return Items.at(Index).first; }
    std::int32_t SizeItemData(int Index) const override { return Items.at(Index).second; }
    std::string SizeFieldText() const override { return Field; }
    void* OwnerWindow() const override { return Owner; }

    std::string Box;
    std::vector<std::pair<std::string, std::int32_t>> Items;
    int Selected = -1;
    std::string Field;
    void* Owner = nullptr;
};

// The procedures over a folder that holds prova.zip (250000 bytes) cut at
// 100 Kb into prova.000 to prova.002, and big.bin, a little larger than one
// piece of 1900 Kb.
struct Bench {
    // Members are built in declaration order, so Folder, Host, Window, Engine and Controls all
    // exist before Procedures takes them and before this body writes into Folder.
    Bench()
        : Window(Host)
        , Procedures(Controls, Host, Window, Engine)
    {
        // The set is cut through a host of its own, so what the split reports goes to Splitter and
        // not to Host, whose events the cases compare.
        ScriptedHost Splitter;
        // 250000 bytes at 100 Kb (102400) give two full pieces and one of 45200, prova.000 to
        // prova.002.
        if (!SplitFile(Splitter, Folder.Write("prova.zip", PatternBytes(250000)), 100))
            ADD_FAILURE() << "cannot make the set";
        Splitter.Forget();
        // 1945600 is 1900 × 1024, one piece at the list's default, so the extra 1000 bytes make
        // the file just too big for a single piece.
        Folder.Write("big.bin", PatternBytes(1945600 + 1000, 2));
    }
    std::string In(std::string Text) const
    {
        // Each search starts over from the beginning, putting the folder path in place of every
        // $D, so In("$D/prova.000") gives the full name of the first piece.
        for (auto At = Text.find("$D"); At != std::string::npos; At = Text.find("$D"))
            Text.replace(At, 2, Folder.path());
        return Text;
    }
    std::vector<std::string> In(const std::vector<std::string>& Texts) const
    {
        std::vector<std::string> Result;
        for (const std::string& Text : Texts)
            Result.push_back(In(Text));
        return Result;
    }
    // What the user saw, captions left out.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> Result;
        for (const std::string& Event : Host.Events()) {
            if (!Event.starts_with("caption: ")) Result.push_back(Event);
        }
        return Result;
    }

    TempFolder Folder;
    ScriptedHost Host;
    ScriptedWindow Window;
    RecordingEngine Engine;
    FakeControls Controls;
    FormProcedures Procedures;
};

using Procedure = void (FormProcedures::*)();

// An empty optional: as a scripted choice it stands for a chooser the user cancelled.
const std::optional<std::string> Cancel;
const std::string NoFile = "message: Devi prima selezionare il file da suddividere o da ricomporre";
const std::string Question = "message: Ricompongo il file?";
const std::string SplitFailed = "message: Errore durante la suddivisione del file...";
const std::string JoinFailed = "message: Errore durante la ricomposizione del file...";
// The join button's refusal; the join menu's refusal stops after "primo dei file.", as its own
// case spells out.
const std::string WrongNameButton = "message: Non è un'estensione valida per un file suddiviso. "
                                    "Devi selezionare il primo dei file, quello che termina con "
                                    ".000.";
const std::string First = "$D/prova.000";
const std::string JoinFirst = "AssembleFile($D/prova.000)";

// Choices go in order to the window's chooser and Answers to the host's questions; Events, Calls
// and BoxAfter are what the user must have seen, what the engine must have been asked and what the
// box must hold afterwards.
struct CommandCase {
    const char* What;
    std::string Box;
    Procedure Run;
    std::vector<std::optional<std::string>> Choices;
    std::vector<MessageAnswer> Answers;
    std::vector<std::string> Events;
    std::vector<std::string> Calls;
    std::string BoxAfter;
};

TEST(FormProceduresTest, CommandsCheckBrowseSplitAndJoin)
{
    using enum MessageAnswer;
    // With an empty box, the split button still calls the engine with an empty name and 1900, the
    // selected entry's size in Kb, while the join button refuses the empty name before the engine.
    const CommandCase Cases[] = {
        { "empty box, split button, chooser cancelled", "", &FormProcedures::Command2_Click,
            { Cancel }, {},
            { NoFile, "chooser",
                "message: Il nome del file deve avere almeno tre caratteri per poterne formare "
                "i nomi dei pezzi!",
                SplitFailed },
            { "SplitFile(, 1900)" }, "" },
        { "empty box, join button, chooser cancelled: refused by name", "",
            &FormProcedures::Command3_Click, { Cancel }, {}, { NoFile, "chooser", WrongNameButton },
            {}, "" },
        { "empty box, join button, first piece chosen: two joins", "",
            &FormProcedures::Command3_Click, { First }, { No, Yes },
            { NoFile, "chooser", Question, Question,
                "message: Operazione completata correttamente. il file è stato ricomposto." },
            { JoinFirst, JoinFirst }, First },
        { "empty box, split menu, first piece chosen: offered a join, then refused", "",
            &FormProcedures::mnuSuddividi_Click, { First }, { No },
            { NoFile, "chooser", Question,
                "message: Questo file è più piccolo della grandezza in cui va suddiviso!",
                SplitFailed },
            { JoinFirst, "SplitFile($D/prova.000, 1900)" }, First },
        { "browse button, first piece chosen: joins at once", "", &FormProcedures::Command1_Click,
            { First }, { No }, { "chooser", Question }, { JoinFirst }, First },
        { "browse button cancelled over a first piece: joins it", First,
            &FormProcedures::Command1_Click, { Cancel }, { No }, { "chooser", Question },
            { JoinFirst }, First },
        { "browse button cancelled over another name: empties the box", "$D/prova.zip",
            &FormProcedures::Command1_Click, { Cancel }, {}, { "chooser" }, {}, "" },
        { "menu Seleziona File: a first piece only fills the box", "",
            &FormProcedures::mnuSeleziona_Click, { First }, {}, { "chooser" }, {}, First },
        { "menu Seleziona File cancelled: the box stays", "$D/prova.zip",
            &FormProcedures::mnuSeleziona_Click, { Cancel }, {}, { "chooser" }, {},
            "$D/prova.zip" },
        { "join button, No to the question", First, &FormProcedures::Command3_Click, {}, { No },
            { Question, JoinFailed }, { JoinFirst }, First },
        { "join menu succeeds", First, &FormProcedures::mnuUnisci_Click, {}, { Yes },
            { Question, "message: File ricomposto!" }, { JoinFirst }, First },
        { "join menu, a name not ending in 000", "$D/prova.zip", &FormProcedures::mnuUnisci_Click,
            {}, {},
            { "message: Non è un'estensione valida per un file suddiviso. Devi selezionare il "
              "primo dei file." },
            {}, "$D/prova.zip" },
        { "split menu, a name typed with spaces", "  $D/big.bin  ",
            &FormProcedures::mnuSuddividi_Click, {}, {},
            { "message: Operazione completata correttamente. Il file è stato suddiviso." },
            { "SplitFile($D/big.bin, 1900)" }, "$D/big.bin" },
        { "split button: no full stop", "$D/big.bin", &FormProcedures::Command2_Click, {}, {},
            { "message: Operazione completata correttamente. Il file è stato suddiviso" },
            { "SplitFile($D/big.bin, 1900)" }, "$D/big.bin" },
        { "join menu, a missing first piece, chooser cancelled: joined as it stands",
            "$D/manca.000", &FormProcedures::mnuUnisci_Click, { Cancel }, { No, No },
            { "message: Il file '$D/manca.000' non è stato trovato!", "chooser", Question, Question,
                JoinFailed },
            { "AssembleFile($D/manca.000)", "AssembleFile($D/manca.000)" }, "$D/manca.000" },
    };
    // A fresh Bench per case, so no joined pieces, leftover answers or shown events carry into the
    // next.
    for (const CommandCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Bench B;
        // The address of a local int serves as the owner handle, only to be compared with the one
        // each chooser record carries.
        int Owner = 0;
        B.Controls.Owner = &Owner;
        B.Controls.Box = B.In(Case.Box);
        for (const auto& Choice : Case.Choices)
            B.Window.Choices.push_back(Choice ? std::optional(B.In(*Choice)) : Cancel);
        B.Host.Answers.assign(Case.Answers.begin(), Case.Answers.end());

        // Run reports whether a close was held during the command; none is asked for here, so it
        // must be false.
        EXPECT_FALSE(B.Procedures.Run([&] { (B.Procedures.*Case.Run)(); }));

        EXPECT_EQ(B.Shown(), B.In(Case.Events));
        EXPECT_EQ(B.Engine.Calls, B.In(Case.Calls));
        EXPECT_EQ(B.Controls.Box, B.In(Case.BoxAfter));
        // Every scripted answer and choice must have been used; none may be left over.
        EXPECT_TRUE(B.Host.Answers.empty());
        EXPECT_TRUE(B.Window.Choices.empty());
        // One flush per command run, however many messages or choosers it showed.
        EXPECT_EQ(B.Window.Flushes, 1);
        // Every chooser opens over the window, with the callers' filter and
        // title.
        for (const OpenFileName& Record : B.Window.Records) {
            EXPECT_EQ(Record.Owner, &Owner);
            EXPECT_EQ(Record.Title, "Seleziona un file");
            using namespace std::string_literals;
            // The filter holds NULs between its pairs, so it is compared as a std::string literal;
            // a plain char literal would end at the first NUL.
            EXPECT_EQ(
                Record.Filter, "File da suddividere *.*\0*.*\0File da ricomporre *.000\0*.000\0"s);
        }
    }
}

TEST(FormProceduresTest, TheSizeComesFromTheSelectedEntryOrAsTyped)
{
    struct SizeCase {
        const char* What;
        int Selected;
        std::string Field;
        std::optional<std::int64_t> Bytes; // nothing: refused with a warning
    };
    // Selected is an index into the list: 18 is "1900 Kb" and 6 is "700 Kb". Typed text that
    // differs from the selected entry, as "250" over 18, wins, and a bare number counts in Kb: 250
    // × 1024 = 256000; "650MB" counts in thousands, 650 × 1000 × 1000.
    const SizeCase Cases[] = {
        { "the list untouched", 18, "1900 Kb", 1900 * 1024 },
        { "another entry chosen", 6, "700 Kb", 700 * 1024 },
        { "typed over a selected entry", 18, "250", 250 * 1024 },
        { "typed, none selected", -1, "700 Kb", 700 * 1024 },
        { "typed with a unit of 1000", -1, "650MB", 650000000 },
        { "below one block", -1, "5 Kb", std::nullopt },
        { "no number", -1, "grande", std::nullopt },
        { "nothing", -1, "", std::nullopt },
    };
    for (const SizeCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Built without Bench: choosing a size needs no folder or set.
        ScriptedHost Host;
        ScriptedWindow Window(Host);
        RecordingEngine Engine;
        FakeControls Controls;
        FormProcedures Procedures(Controls, Host, Window, Engine);
        Controls.Selected = Case.Selected;
        Controls.Field = Case.Field;
        EXPECT_EQ(Procedures.ChosenPieceSize(), Case.Bytes);
        // A refusal shows exactly one warning, titled as below; an accepted size shows nothing.
        const std::vector<RecordedMessage> Shown = Host.Messages();
        if (Case.Bytes) {
            EXPECT_TRUE(Shown.empty());
        } else {
            ASSERT_EQ(Shown.size(), 1u);
            EXPECT_EQ(Shown[0].Title, "Grandezza non valida");
            EXPECT_EQ(Shown[0].Kind, MessageKind::WarningMessage);
        }
    }
}

TEST(FormProceduresTest, ARefusedSizeStopsTheSplitBeforeTheEngine)
{
    Bench B;
    B.Controls.Box = B.In("$D/big.bin");
    B.Controls.Selected = -1;
    // "grande" with nothing selected is refused, so the click must warn and never reach the
    // engine.
    B.Controls.Field = "grande";
    B.Procedures.Command2_Click();
    EXPECT_TRUE(B.Engine.Calls.empty());
    // The one message is the size warning; the set Bench made went through its own host.
    ASSERT_EQ(B.Host.Messages().size(), 1u);
}

TEST(FormProceduresTest, ACloseAskedForDuringACommandWaitsForItsEnd)
{
    Bench B;
    B.Controls.Box = B.In(First);
    B.Host.Answers = { MessageAnswer::No };
    // A close asked for during the command is held; a click that comes
    // meanwhile (from a box's own loop) runs inside it and does not end it.
    std::vector<bool> Held;
    // Outside any command there is nothing to hold a close for.
    EXPECT_FALSE(B.Procedures.HoldClose());
    const bool CloseNow = B.Procedures.Run([&] {
        // Inside Run the close is held, to be acted on when the command ends.
        Held.push_back(B.Procedures.HoldClose());
        // A nested Run, like a click from a message box's loop, returns false and leaves the outer
        // command busy.
        EXPECT_FALSE(B.Procedures.Run([&] { B.Procedures.mnuSeleziona_Click(); }));
        Held.push_back(B.Procedures.Busy());
        B.Procedures.Command3_Click();
    });
    EXPECT_EQ(Held, (std::vector<bool> { true, true }));
    // The held close comes out as the outer Run's result.
    EXPECT_TRUE(CloseNow);
    EXPECT_FALSE(B.Procedures.Busy());
    // The nested Run added no flush of its own.
    EXPECT_EQ(B.Window.Flushes, 1);
    EXPECT_EQ(B.Shown(), (std::vector<std::string> { "chooser", Question, JoinFailed }));
    // The next command starts afresh.
    EXPECT_FALSE(B.Procedures.Run([] {}));
}

} // namespace
} // namespace fettarola::testing
