#include "cli/cli_app.h"
#include "host/interruption.h"

int main(int argc, char** argv)
{
    fettarola::CatchInterruptions();
    const int Status
        = fettarola::RunCli(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr, stdin);
    return fettarola::FinishOutput(Status, stdout, stderr);
}
