// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The platform's own files, for the programs and the tests: POSIX descriptors
// on Linux, Win32 handles on Windows. Whoever needs real files asks here and
// never names the platform.

#include "host/host_services.h"

#include <memory>
#include <string>

namespace fettarola {

enum class CopyMethod {
    KernelFirst, // the system copies where it can, the buffer where it refuses
    BufferOnly, // read and write through the buffer
};

// Files on the platform's own system calls. Windows has no copy between
// open handles, so there both methods go through the buffer.
std::unique_ptr<FileServices> MakeSystemFiles(CopyMethod Method = CopyMethod::KernelFirst);

// True when Path names a regular file, links followed: a folder, a device
// or nothing there give false.
bool IsRegularFile(const std::string& Path);

// The program's standard input, read once in order to its end; its length
// means nothing. Failures name it "standard input".
std::unique_ptr<ReadFile> OpenStandardInput();

// The folder part of Path with its final separator, or "" for a bare name:
// what a name in the same folder is built on. On Windows "\" and a drive's
// "C:" end a folder too.
std::string FolderOf(const std::string& Path);

} // namespace fettarola
