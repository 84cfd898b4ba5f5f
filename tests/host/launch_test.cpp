// SPDX-License-Identifier: GPL-3.0-or-later

#include "host/host_services.h"
#include "system/launch.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace fettarola::testing {
namespace {

TEST(LaunchTest, SplitsACommandLineByTheUsualQuotingRules)
{
    struct Case {
        std::string Line;
        std::vector<std::string> Words;
    };
    const Case Cases[] = {
        { "hardinfo", { "hardinfo" } },
        { "  a\tb  c ", { "a", "b", "c" } },
        { "\"/opt/my tools/info\" -r", { "/opt/my tools/info", "-r" } },
        { "'$HOME; rm -rf /' `x`", { "$HOME; rm -rf /", "`x`" } },
        { "a\\ b \"q\\\"q\" \"\\n\"", { "a b", "q\"q", "\\n" } },
        { "\"\" ''", { "", "" } },
        { "", {} },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        EXPECT_EQ(SplitCommandLine(C.Line), C.Words);
    }
    EXPECT_THROW(SplitCommandLine("\"aperta"), HostFailure);
    EXPECT_THROW(SplitCommandLine("'aperta"), HostFailure);
}

TEST(LaunchTest, StartsAProgramWithoutAShellAndDoesNotWaitForIt)
{
    TempFolder Folder;
    const std::string Mark = Folder / "fatto; echo iniettato";
    LaunchDetached("touch '" + Mark + "'");
    for (int Try = 0; Try < 200 && !Exists(Mark); ++Try)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Exists(Mark));
    EXPECT_EQ(Folder.Names().size(), 1u);
}

TEST(LaunchTest, AProgramThatCannotStartIsAFailure)
{
    EXPECT_THROW(LaunchDetached("/nessun/programma/qui"), HostFailure);
    EXPECT_THROW(LaunchDetached("   "), HostFailure);
}

} // namespace
} // namespace fettarola::testing
