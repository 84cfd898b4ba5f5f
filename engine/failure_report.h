// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "host/host_services.h"

namespace fettarola {

// Shows an unexpected failure as the splitter and the joiner always have:
// a warning whose title is "Errore #" and the failure's number.
void ReportFailure(HostServices& Host, const HostFailure& Failure);

} // namespace fettarola
