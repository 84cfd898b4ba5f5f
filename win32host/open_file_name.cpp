// SPDX-License-Identifier: GPL-3.0-or-later

#include "win32host/open_file_name.h"

#include "win32/paths.h"

#include <algorithm>
#include <cstddef>

namespace fettarola::win32 {

namespace {

// The record without the three fields later versions appended: 76 bytes on
// 32-bit Windows, as it has always been.
constexpr DWORD OldRecordSize
    = offsetof(OPENFILENAMEW, lpTemplateName) + sizeof(OPENFILENAMEW::lpTemplateName);
#ifndef _WIN64
static_assert(OldRecordSize == OpenFileNameSize);
#endif

// The text of a buffer up to its first NUL.
std::string_view UpToNul(const std::string& Buffer)
{
    return std::string_view(Buffer).substr(0, std::min(Buffer.find('\0'), Buffer.size()));
}

std::wstring_view UpToNul(const std::wstring& Buffer)
{
    return std::wstring_view(Buffer).substr(0, std::min(Buffer.find(L'\0'), Buffer.size()));
}

// A wide buffer of Size units (at least Limit + 1) that starts with Text.
std::wstring WideBuffer(std::string_view Text, std::size_t Size, std::uint32_t Limit)
{
    std::wstring Buffer(std::max(Size, std::size_t(Limit) + 1), L'\0');
    const std::wstring Wide = WideFromUtf8(Text);
    if (Wide.size() < Limit) std::copy(Wide.begin(), Wide.end(), Buffer.begin());
    return Buffer;
}

// Writes Text and a NUL at the start of Buffer when they fit in Limit
// bytes, the NUL excluded.
bool PutInBuffer(std::string& Buffer, const std::string& Text, std::uint32_t Limit)
{
    if (Text.size() >= Limit || Text.size() >= Buffer.size()) return false;
    Buffer.replace(0, Text.size(), Text);
    Buffer[Text.size()] = '\0';
    return true;
}

} // namespace

WideOpenFileName::WideOpenFileName(const OpenFileName& Record)
    : m_Filter(WideFromUtf8(Record.Filter))
    , m_File(WideBuffer(UpToNul(Record.File), Record.File.size(), Record.MaxFile))
    , m_FileTitle(
          WideBuffer(UpToNul(Record.FileTitle), Record.FileTitle.size(), Record.MaxFileTitle))
    , m_InitialDir(WideFromUtf8(Record.InitialDir))
    , m_Title(WideFromUtf8(Record.Title))
    , m_DefExt(WideFromUtf8(Record.DefExt))
{
    m_Native.lStructSize
        = Record.StructSize == OpenFileNameSize ? OldRecordSize : sizeof(OPENFILENAMEW);
    m_Native.hwndOwner = static_cast<HWND>(Record.Owner);
    m_Native.hInstance = Record.Instance != nullptr
        ? static_cast<HINSTANCE>(const_cast<void*>(Record.Instance))
        : ::GetModuleHandleW(nullptr);
    // The filter's own NULs come through the conversion; the string's
    // terminating NUL is the list's second one.
    m_Native.lpstrFilter = m_Filter.empty() ? nullptr : m_Filter.c_str();
    m_Native.nFilterIndex = Record.FilterIndex;
    m_Native.lpstrFile = m_File.data();
    m_Native.nMaxFile = Record.MaxFile;
    m_Native.lpstrFileTitle = m_FileTitle.data();
    m_Native.nMaxFileTitle = Record.MaxFileTitle;
    m_Native.lpstrInitialDir = m_InitialDir.empty() ? nullptr : m_InitialDir.c_str();
    m_Native.lpstrTitle = m_Title.empty() ? nullptr : m_Title.c_str();
    m_Native.Flags = Record.Flags;
    m_Native.lpstrDefExt = m_DefExt.c_str();
}

bool WideOpenFileName::StoreChoice(OpenFileName& Record) const
{
    if (!PutInBuffer(Record.File, Utf8FromWide(UpToNul(m_File)), Record.MaxFile)) return false;
    PutInBuffer(Record.FileTitle, Utf8FromWide(UpToNul(m_FileTitle)), Record.MaxFileTitle);
    return true;
}

} // namespace fettarola::win32
