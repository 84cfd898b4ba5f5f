// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the About box's "System Info..." says when it finds no tool to start.

#include "host/user_text.h"

namespace fettarola::texts {

inline constexpr UserText SystemInfoUnavailable = "Informazioni sul sistema non disponibili";

} // namespace fettarola::texts
