// SPDX-License-Identifier: GPL-3.0-or-later

// Builds a set of up to eight pieces from the input, in memory, and holds the
// check and the join to the same verdict: the join succeeds exactly when the
// check says it would, then gives back every counted piece's data in order,
// and leaves no temporary behind either way.

#include "engine/assemble_file.h"
#include "engine/piece_header.h"
#include "engine/set_check.h"
#include "tests/support/memory_files.h"

#include <cstdint>
#include <cstdlib>

namespace fettarola::testing {
namespace {

class AnsweringHost final : public HostServices {
public:
    explicit AnsweringHost(MemoryFiles& Files)
        : m_Files(Files)
    {
    }
    MessageAnswer ShowMessage(const std::string&, MessageKind Kind, const std::string&) override
    {
        return Kind == MessageKind::ConfirmQuestion ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    void SetCaption(const std::string&) override { }
    FileServices& Files() override { return m_Files; }

private:
    MemoryFiles& m_Files;
};

void Require(bool Condition)
{
    if (!Condition) std::abort();
}

} // namespace
} // namespace fettarola::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    using namespace fettarola;
    using namespace fettarola::testing;
    const std::string_view Input(reinterpret_cast<const char*>(Data), Size);

    // Each piece: one byte of length (times four), then that many bytes.
    MemoryFiles Files;
    std::size_t At = 0;
    for (int Number = 0; At < Input.size() && Number < 8; ++Number) {
        const std::size_t Wanted = std::size_t(std::uint8_t(Input[At])) * 4;
        ++At;
        const std::size_t Length = std::min(Wanted, Input.size() - At);
        Files.Put("set/f." + FormatPieceNumber(Number), std::string(Input.substr(At, Length)));
        At += Length;
    }
    const auto Before = Files.Files();

    const SetReport Report = CheckSet(Files, "set/f.000");
    Require(Files.Files().size() == Before.size());
    AnsweringHost Host(Files);
    const JoinOutcome Outcome = AssembleFile(Host, "set/f.000");
    const bool Joined = Outcome != JoinOutcome::NotJoined;
    Require(Joined == Report.JoinWouldSucceed());
    // Both found the same sums, or none.
    Require(!Joined
        || (Outcome == JoinOutcome::HeadersOnly) == (Report.Sums.State == SumsState::Absent));

    std::size_t Expected = Before.size();
    if (Joined) {
        std::string Whole;
        for (int Number = 0; Number < Report.First.PieceCount; ++Number)
            Whole += Before.at("set/f." + FormatPieceNumber(Number))->Bytes.substr(16);
        Require(Files.Files().at(Report.Output)->Bytes == Whole);
        Expected += Before.count(Report.Output) ? 0 : 1;
    }
    Require(Files.Files().size() == Expected);
    for (const auto& [Name, File] : Files.Files())
        Require(Name.find("/.fettarola-") == std::string::npos);
    return 0;
}
