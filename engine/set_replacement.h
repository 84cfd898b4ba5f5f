// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Puts a new set's files under their names so that, at every moment, the
// names hold the earlier set whole, the new set whole, or something that
// the join and the check refuse; and puts the earlier set back whole when
// the replacement fails or is interrupted half-way.

#include "host/host_services.h"

#include <memory>
#include <string>
#include <vector>

namespace fettarola {

class SetReplacement {
public:
    explicit SetReplacement(FileServices& Files)
        : m_Files(Files)
    {
    }

    // Moves what bears Path aside, to be put back by Undo; nothing when the
    // name is free.
    void SetAside(const std::string& Path);
    // Gives File its target's name, moving what bore it aside first.
    void Commit(WrittenFile& File);
    // Takes every committed file off its name and puts what was set aside
    // back, the last step first. Returns the failures; never throws.
    std::vector<HostFailure> Undo() noexcept;
    // The files that took a name so far: after Undo none of them bears it.
    std::vector<const WrittenFile*> Committed() const;
    // The replacement stands: removes what was set aside. Returns the
    // failures; never throws.
    std::vector<HostFailure> Finish() noexcept;

private:
    struct Step {
        WrittenFile* Committed = nullptr; // the new file now under the name
        std::unique_ptr<SetAsideFile> Earlier; // what bore the name before
    };

    FileServices& m_Files;
    std::vector<Step> m_Steps;
};

} // namespace fettarola
