/*
 * Checks how a command text is split for launching: Python code given with -c goes straight to the
 * interpreter, and the rest goes to the system's shell. It also checks which paths are found in a
 * text.
 */
#include "tools/command_line.h"

#include <gmock/gmock.h>

#include "base/text.h"

namespace tw::tools {
namespace {

using platform::System;

std::string planned(std::string_view text, System system = System::Linux) {
    const auto command = plan_launch(text, system).command;
    return to_text(command.program) + "|" + join(command.args, "|");
}

TEST(CommandLine, FindsQuotedAndHomePaths) {
    // An unquoted /etc/a.b is not listed, nor is the "~" inside the word a~/b, but one after "="
    // is. The last quote is left open and runs to the end.
    EXPECT_THAT(path_tokens(R"(~/a cp /etc/a.b "C:\x y\" a~/b --to=~/c'/d.e' "" 'word' "/open/)"),
                testing::ElementsAre("~/a", R"(C:\x y\)", "~/c", "/d.e", "/open/"));
}

TEST(CommandLine, SendsPythonCodeStraightToTheInterpreter) {
    // In 'Total:\n' the letter before the colon belongs to a word, so it is no drive and the
    // backslash stays; 'C:\a\b' gets slashes.
    const std::pair<const char*, const char*> cases[] = {
        {R"x( python --command "open('C:\a\b', 'é\n')"x)x", R"x(python|-c|open('C:/a/b', 'é\n')|x)x"},
        {R"(py -c "'Total:\n' 'Größe:\n' '_a:\n' \"q\"")", R"(py|-c|'Total:\n' 'Größe:\n' '_a:\n' \"q\")"},
        {R"(Python3.EXE -u -c 'C:\a')", R"(Python3.EXE|-u|-c|C:\a)"},
        {"py -c print(1) + 2", "py|-c|print(1)|+|2"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(planned(text), expected);
    }
}

TEST(CommandLine, SendsAllElseToTheShell) {
    for (const std::string text : {"", "python", "python -c ", "python a.py", "python -c 'open\\", "pythonw -c 1"}) {
        EXPECT_EQ(planned(text), "sh|-c|" + text);
    }
    // What follows the code is the shell's when it means more than words; the code keeps its slashed drive paths.
    for (const std::string rest : {"&& b", "|| b", "| b", "; b", "& b", "<a", ">a", "\nb", "`b`", "$(b)", "'a'>b"}) {
        EXPECT_EQ(planned(R"x(py -c "open('C:\a')" )x" + rest), R"x(sh|-c|py -c "open('C:/a')" )x" + rest);
    }
    // Operators inside the quoted code are part of it, and $HOME stays literal because no shell
    // runs.
    EXPECT_EQ(planned(R"(py -c "a && b | c; d > e" $HOME)"), "py|-c|a && b | c; d > e|$HOME");
    // With /S, cmd strips only the outer pair of quotes, so the inner ones survive.
    EXPECT_EQ(planned(R"(type "a b")", System::Windows), R"(cmd|/S|/C|"type "a b"")");
    EXPECT_TRUE(plan_launch("dir", System::Windows).command.verbatim_args);
}

}  // namespace
}  // namespace tw::tools
