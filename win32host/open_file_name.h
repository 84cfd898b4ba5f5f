// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The open-file record as the wide Win32 chooser takes it: every text in
// UTF-16, the buffers as large as the record's, and the chosen path back in
// UTF-8.

#include "windowhost/window_services.h"

#include <string>
#include <windows.h>

#include <commdlg.h>

#undef GetOpenFileName

namespace fettarola::win32 {

class WideOpenFileName {
public:
    // Fills the native record from Record: owner, instance (the program's
    // own when Record has none), the filter with its NULs and a second one
    // behind it, the filter index, both buffers with their sizes, the
    // initial folder (none when empty), the title, the flags and the default
    // extension, an empty one as an empty string. The size is the old
    // record's, without the fields later versions appended, when Record asks
    // for the old size.
    explicit WideOpenFileName(const OpenFileName& Record);
    WideOpenFileName(const WideOpenFileName&) = delete;
    WideOpenFileName& operator=(const WideOpenFileName&) = delete;

    // For GetOpenFileNameW; it points into this object.
    OPENFILENAMEW& Native() { return m_Native; }

    // Writes the path the chooser left in its buffer into Record's File (and
    // the bare name into FileTitle), each followed by a NUL. False when the
    // path, in UTF-8, does not fit in Record.MaxFile - 1 bytes: taken as a
    // cancel.
    bool StoreChoice(OpenFileName& Record) const;

private:
    std::wstring m_Filter;
    std::wstring m_File;
    std::wstring m_FileTitle;
    std::wstring m_InitialDir;
    std::wstring m_Title;
    std::wstring m_DefExt;
    OPENFILENAMEW m_Native {};
};

} // namespace fettarola::win32
