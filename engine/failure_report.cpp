// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/failure_report.h"

#include "engine/engine_texts.h"

namespace fettarola {

void ReportFailure(HostServices& Host, const HostFailure& Failure)
{
    Host.ShowMessage(Failure.Description, MessageKind::WarningMessage,
        std::string(texts::FailureTitle) + std::to_string(Failure.Number));
}

} // namespace fettarola
