// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Finding the system-information tool in the registry and starting it.

#include "host/host_services.h"
#include "sysinfo/registry.h"
#include "windowhost/window_services.h"

#include <string>

namespace fettarola {

// Where the tool is looked for, in this order.
inline constexpr const char* ToolKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr const char* ToolValue = "PATH";
inline constexpr const char* FolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr const char* FolderValue = "MSINFO";
inline constexpr const char* ToolFile = "MSINFO32.EXE";

// Reads the value SubKeyRef of the key KeyName under KeyRoot into KeyVal as
// text: a string as it stands, a number as "&h" and upper-case hexadecimal
// digits, any other type as an empty text; at most one zero byte at the end
// is dropped first. False, with KeyVal empty, when the key cannot be opened
// for reading or the value cannot be read (more than 1024 bytes included).
// A value of no bytes at all is an error: throws HostFailure. The key is
// closed on every way out.
bool GetKeyValue(registry::Registry& Registry, registry::Key KeyRoot, const std::string& KeyName,
    const std::string& SubKeyRef, std::string& KeyVal);

// Starts the tool named by the first location, or the tool file in the
// folder named by the second; when neither works, shows "Informazioni sul
// sistema non disponibili".
void StartSysInfo(HostServices& Host, WindowServices& Window, registry::Registry& Registry);

#ifdef _WIN32
// The same with the machine's own registry.
void StartSysInfo(HostServices& Host, WindowServices& Window);
#endif

} // namespace fettarola
