// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/cli_app.h"
#include "system/catalogue.h"
#include "system/console.h"
#include "system/interruption.h"

int main(int argc, char** argv)
{
    // Chosen before anything is shown, and kept until the end.
    const std::unique_ptr<fettarola::Catalogue> Texts = fettarola::FindUserCatalogue();
    fettarola::UseCatalogue(Texts.get());
    fettarola::CatchInterruptions();
    const int Status
        = fettarola::RunCli(fettarola::ProgramArguments(argc, argv), stdout, stderr, stdin);
    return fettarola::FinishOutput(Status, stdout, stderr);
}
