#include "cli/cli_app.h"

int main(int argc, char** argv)
{
    return fettarola::RunCli(
        std::vector<std::string>(argv + 1, argv + argc), stdout, stderr, stdin);
}
