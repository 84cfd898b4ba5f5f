// SPDX-License-Identifier: GPL-3.0-or-later

// The PAR2 reader and the repair on any bytes, read as recovery files and
// as the files they protect: nothing crashes, and a repair that succeeds
// returns files that match their description.

#include "recovery/par2_repair.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    using namespace fettarola::recovery;
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    // The input cut in two: both halves recovery files, so that a set may
    // span files.
    const auto Found = ReadRecoverySet({ Bytes.substr(0, Size / 2), Bytes.substr(Size / 2) });
    if (!Found) return 0;
    for (const GivenRecoverySlice& Slice : Found->RecoverySlices)
        if (Slice.Bytes.size() != Found->Set.SliceSize) std::abort();
    // Every file missing, then every file as the input's bytes.
    for (const std::optional<std::string_view>& Each :
        { std::optional<std::string_view>(), std::optional<std::string_view>(Bytes) }) {
        const std::vector<std::optional<std::string_view>> Current(Found->Set.Files.size(), Each);
        const RepairOutcome Outcome = RepairFiles(*Found, Current);
        if (Outcome.Status != RepairStatus::Repaired && !Outcome.Rebuilt.empty()) std::abort();
        for (const RebuiltFile& Rebuilt : Outcome.Rebuilt) {
            const InputFile& File = Found->Set.Files.at(Rebuilt.File);
            if (Rebuilt.Bytes.size() != File.Length || Md5(Rebuilt.Bytes) != File.FullMd5)
                std::abort();
        }
    }
    return 0;
}
