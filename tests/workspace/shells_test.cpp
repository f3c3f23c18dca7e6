#include "workspace/shells.h"

#include "support/results.h"
#include "support/temp_home.h"

namespace tw::workspace {
namespace {

using platform::System;
using test::error_of;
using test::must;
using testing::ElementsAre;

TEST(Shells, EachSystemOffersItsOwn) {
    const test::TempHome home;
    EXPECT_EQ(error_of(shell_command("bash", {}, System::Windows)),
              "unknown shell on Windows: 'bash' (supported: cmd, pwsh, wsl, tw-terminal)");
    EXPECT_EQ(error_of(shell_command("/bin/sh", {}, System::Linux)),
              "unknown shell on Linux: '/bin/sh' (supported: bash, sh, zsh, tw-terminal)");
    EXPECT_THAT(must(shell_command("wsl", {}, System::Windows)).args, ElementsAre("--distribution", "Ubuntu", "bash"));

    EXPECT_THAT(error_of(shell_command("tw-terminal", home.path())), testing::StartsWith("bundled node not found at "));
    home.write(platform::program_file_name("node"), "");
    EXPECT_THAT(error_of(shell_command("tw-terminal", home.path())), testing::EndsWith(" (reinstall Tidewell)"));
}

TEST(Shells, ABatchFileFoundOnThePathRunsThroughCmd) {
    const test::TempHome home;
    const auto batch = home.write("first/powershell.cmd", "");
    home.write("second/powershell.exe", "");
    const auto interpreter = home.write("second/cmd.exe", "");
    platform::set_env("PATH", fmt::format(";{};{}", to_text(home / "first"), to_text(home / "second")));

    const auto command = with_batch_interpreter(must(shell_command("pwsh", {}, System::Windows)));
    EXPECT_EQ(command.program, interpreter);
    EXPECT_THAT(command.args, ElementsAre("/D", "/C", to_text(batch), "-NoLogo"));
    EXPECT_EQ(resolve_shell_executable("wsl.exe"), "wsl.exe");
}

TEST(Shells, AnInputLineGetsTheLineEndThatItsShellExpects) {
    EXPECT_EQ(as_input_line("dir", "cmd", System::Windows), "dir\r\n");
    EXPECT_EQ(as_input_line("hi", "tw-terminal", System::Windows), "hi\r");
    EXPECT_EQ(as_input_line("dir\n", "cmd", System::Windows), "dir\n");
    EXPECT_EQ(as_input_line("", "bash", System::Linux), "\n");
}

}  // namespace
}  // namespace tw::workspace
