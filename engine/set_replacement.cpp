// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/set_replacement.h"

namespace fettarola {

namespace {

template <typename Action> void Collect(std::vector<HostFailure>& Failures, Action&& Run) noexcept
{
    try {
        Run();
    } catch (const HostFailure& Failure) {
        Failures.push_back(Failure);
    } catch (...) {
    }
}

} // namespace

void SetReplacement::SetAside(const std::string& Path)
{
    // The step is kept before anything moves: whatever happens next, Undo
    // knows what to put back.
    m_Steps.push_back({});
    m_Steps.back().Earlier = m_Files.SetAside(Path);
}

void SetReplacement::Commit(WrittenFile& File)
{
    SetAside(File.Target());
    File.Commit();
    m_Steps.back().Committed = &File;
}

std::vector<HostFailure> SetReplacement::Undo() noexcept
{
    std::vector<HostFailure> Failures;
    for (auto Undone = m_Steps.rbegin(); Undone != m_Steps.rend(); ++Undone) {
        // The name is free for a moment between the two: a join that looks
        // then finds a piece missing and refuses, as it should. Where the new
        // file could not be taken off, putting the earlier one back over it
        // still restores the earlier set.
        if (Undone->Committed != nullptr) Collect(Failures, [&] { Undone->Committed->Discard(); });
        if (Undone->Earlier) Collect(Failures, [&] { Undone->Earlier->Restore(); });
    }
    m_Steps.clear();
    return Failures;
}

std::vector<const WrittenFile*> SetReplacement::Committed() const
{
    std::vector<const WrittenFile*> Files;
    for (const Step& Done : m_Steps) {
        if (Done.Committed != nullptr) Files.push_back(Done.Committed);
    }
    return Files;
}

std::vector<HostFailure> SetReplacement::Finish() noexcept
{
    std::vector<HostFailure> Failures;
    for (Step& Done : m_Steps) {
        if (Done.Earlier) Collect(Failures, [&] { Done.Earlier->Drop(); });
    }
    m_Steps.clear();
    return Failures;
}

} // namespace fettarola
