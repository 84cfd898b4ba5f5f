// SPDX-License-Identifier: GPL-3.0-or-later

#include "sysinfo/registry_location.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace fettarola {

namespace {

// Path with every link and "..": resolved, or empty when it names nothing.
std::string Resolved(const std::string& Path)
{
    char Buffer[PATH_MAX];
    return ::realpath(Path.c_str(), Buffer) ? std::string(Buffer) : std::string();
}

} // namespace

std::string RegistryFileFor(const std::string& ProgramFile)
{
    const std::size_t Slash = ProgramFile.rfind('/');
    if (Slash == std::string::npos) return InstalledRegistryFile;
    const std::string Folder = Resolved(Slash == 0 ? "/" : ProgramFile.substr(0, Slash));
    // A build tree that is gone, or never was on this machine, leaves the
    // installed file as the only one.
    const std::string Tree = Resolved(BuildTree);
    if (Folder.empty() || Tree.empty() || Folder != Tree) return InstalledRegistryFile;
    return BuildTreeRegistryFile;
}

std::string RunningProgramFile()
{
    char Buffer[PATH_MAX];
    const ssize_t Length = ::readlink("/proc/self/exe", Buffer, sizeof Buffer);
    if (Length <= 0 || std::size_t(Length) >= sizeof Buffer) return {};
    return std::string(Buffer, std::size_t(Length));
}

} // namespace fettarola
