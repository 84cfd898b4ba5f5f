// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The rows of the splitter's and the joiner's fault tables: an operation on
// a file fails in a given way, and the warnings that shows.

#include "host/failures.h"
#include "system/system_files.h"
#include "tests/support/faulty_files.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_folder.h"

#include <string>
#include <utility>
#include <vector>

namespace fettarola::testing {

struct FileFault {
    const char* What;
    Operation Op;
    std::string Where; // the end of the failing file's name
    FailureKind Kind;
    // The warnings shown, in order: their title "Errore #n" and the file they
    // name; the text is the failure's reason and that file's path.
    std::vector<std::pair<std::string, std::string>> Shown;
    std::string LastCaption; // "" when no caption was written
};

inline std::vector<RecordedMessage> FaultWarnings(const TempFolder& Folder, const FileFault& Fault)
{
    std::vector<RecordedMessage> Warnings;
    for (const auto& [Title, File] : Fault.Shown)
        Warnings.push_back(
            { FailureReason(FailureKind(std::stoi(Title.substr(8)))) + ": " + (Folder / File),
                MessageKind::WarningMessage, Title });
    return Warnings;
}

// Names the runs of a suite that tries the kernel's copy and the buffer's.
inline const char* CopyMethodName(CopyMethod Method)
{
    return Method == CopyMethod::KernelFirst ? "Kernel" : "Buffer";
}

} // namespace fettarola::testing
