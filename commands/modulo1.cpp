// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/modulo1.h"

#include "commands/command_texts.h"
#include "host/failures.h"

#include <limits>

namespace fettarola {

namespace {

#ifdef _WIN32
// A path on Windows runs to 259 UTF-16 units (MAX_PATH less its NUL), each
// of them at most three bytes in UTF-8, with a NUL behind it.
constexpr std::size_t FileBufferSize = 3 * 259 + 1;
#else
// A path on Linux runs to 4095 bytes and a file name to 255, each with a
// NUL behind it.
constexpr std::size_t FileBufferSize = 4097;
#endif
constexpr std::size_t FileTitleBufferSize = 257;

} // namespace

std::string TrimBlanks(const std::string& Text)
{
    const auto First = Text.find_first_not_of(' ');
    if (First == std::string::npos) return {};
    return Text.substr(First, Text.find_last_not_of(' ') - First + 1);
}

std::string ReplaceAll(
    const std::string& Text, const std::string& Search, const std::string& Replacement)
{
    if (Search.empty() || Replacement.find(Search) != std::string::npos) return {};
    std::string Working = Text;
    for (auto At = Working.find(Search); At != std::string::npos; At = Working.find(Search)) {
        // Positions count from 1 on 16 signed bits.
        if (At + 1 > std::size_t(std::numeric_limits<std::int16_t>::max())) return {};
        Working.replace(At, Search.size(), Replacement);
    }
    return Working;
}

std::string ShowOpenDialog(HostServices& Host, WindowServices& Window, std::string& Filter,
    const std::string& Title, const std::string& DefaultExtension, void* Owner)
{
    try {
        return WithMemoryAsFailure([&]() -> std::string {
            Filter = ReplaceAll(Filter, "|", std::string(1, '\0'));
            if (Filter.empty() || Filter.back() != '\0') Filter += '\0';

            OpenFileName Record;
            Record.StructSize = OpenFileNameSize;
            Record.Owner = Owner;
            Record.Filter = Filter;
            Record.FilterIndex = 1;
            Record.File = std::string(FileBufferSize, '\0');
            Record.MaxFile = std::uint32_t(Record.File.size() - 1);
            Record.FileTitle = std::string(FileTitleBufferSize, '\0');
            Record.MaxFileTitle = std::uint32_t(Record.FileTitle.size() - 1);
            Record.Title = Title;
            Record.DefExt = DefaultExtension;
            if (!Window.GetOpenFileName(Record)) return {};
            return TrimBlanks(Record.File.substr(0, Record.File.find('\0')));
        });
    } catch (const HostFailure& Failure) {
        Host.ShowMessage(Failure.Description, MessageKind::WarningMessage,
            texts::ChooserFailureTitle + std::to_string(Failure.Number));
    }
    return {};
}

} // namespace fettarola
