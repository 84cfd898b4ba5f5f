// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/cli_app.h"
#include "system/console.h"
#include "system/interruption.h"

int main(int argc, char** argv)
{
    fettarola::CatchInterruptions();
    const int Status
        = fettarola::RunCli(fettarola::ProgramArguments(argc, argv), stdout, stderr, stdin);
    return fettarola::FinishOutput(Status, stdout, stderr);
}
