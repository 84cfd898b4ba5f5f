// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/check_command.h"

#include "engine/intent_record.h"

namespace fettarola {

CheckResult CheckSetCommand(FileServices& Files, const std::string& FirstPiece)
{
    CheckResult Result { CheckSet(Files, FirstPiece), {} };
    if (Result.Report.Recovered != Recovery::None)
        Result.Recovered = RecoveryMessage(Result.Report.Recovered, FirstPiece);
    return Result;
}

} // namespace fettarola
