/*
 * Calls the tools with names, paths and commands that behave in a special way on Windows, and
 * checks the text that comes back. The first two tests go through the fixture's call(), where a
 * refusal is an ordinary answer that starts with "error: ". The last test starts the tools program
 * as a process of its own, because it has to kill it and then watch what that program had started.
 */
#include "platform/process_table.h"
#include "platform/system.h"
#include "tool_call.h"

namespace tw::tools {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

using WindowsTools = ToolTest;

// Windows drops a dot or space at the end of a name, so "trail." would land as "trail", and it
// takes device names in either case and with an extension. The rows with "\\inner" show that a
// folder in the middle of a path is held to the same rule as the last name.
TEST_F(WindowsTools, RefuseEveryNameThatWindowsForbidsAndSayWhich) {
    write("kept", "old\n");
    const struct {
        std::string tool;
        std::string name;
        std::string error;
    } cases[] = {
        {"write_file", "trail.", R"("trail." ends with a dot or a space)"},
        {"write_file", "space \\inner", R"("space " ends with a dot or a space)"},
        {"write_file", "nul.tar.gz", R"("nul.tar.gz" is the name of a device on Windows)"},
        {"write_file", "dir.\\inner", R"("dir." ends with a dot or a space)"},
        {"read_file", "con.txt", R"("con.txt" is the name of a device on Windows)"},
        {"edit_file", "Aux", R"("Aux" is the name of a device on Windows)"},
        {"list_dir", "COM1", R"("COM1" is the name of a device on Windows)"},
        {"list_dir", "lpt1.log", R"("lpt1.log" is the name of a device on Windows)"},
        {"read_file", "a?b", R"("a?b" holds "?", which Windows does not allow in a name)"},
        {"apply_patch", "a|b", R"("a|b" holds "|", which Windows does not allow in a name)"},
    };
    for (const auto& [tool, name, error] : cases) {
        // Holds the fields of all the tools in the table at once, so that one object serves each
        // row.
        const json::Value params = {{"path", path(name)},
                                    {"content", "new\n"},
                                    {"old_text", "old\n"},
                                    {"new_text", "new\n"},
                                    {"patch", "+++ " + path(name) + "\n@@\n-old\n+new"}};
        const auto answer = call(tool, params);
        EXPECT_THAT(answer, StartsWith("error: ")) << tool << " " << name;
        EXPECT_THAT(answer, HasSubstr(error)) << tool << " " << name;
    }
    // The working folder of a command is a path as well, but bash_run takes it as "cwd", so it
    // needs a call of its own.
    EXPECT_THAT(call("bash_run", {{"command", "cd"}, {"cwd", path("aux")}}),
                HasSubstr(R"("aux" is the name of a device)"));
    // Nothing landed under another name, nor on a device.
    EXPECT_EQ(test::must(platform::list_folder(home_ / "Documents")).size(), 1);
    EXPECT_EQ(content("kept"), "old\n");
}

TEST_F(WindowsTools, APathThatCannotBeResolvedSaysSoAndWhy) {
    // Deeper than Wine resolves a path to its canonical form; a real Windows does, and the calls then succeed.
    std::string name = "deep";
    // Each round adds 41 characters, so the folder's path ends up 348 to 388 characters long,
    // beyond the classic limit of 260.
    while (path(name).size() < 348)
        name += "\\" + std::string(40, 'd');
    name += "\\file.txt";
    ASSERT_EQ(call("write_file", {{"path", path(name)}, {"content", "old\n"}}),
              fmt::format("wrote 4 bytes to {}", shown(name)));
    const auto folder = path(name.substr(0, name.rfind('\\')));
    const std::pair<std::string, json::Value> calls[] = {
        {"read_file", {{"path", path(name)}}},
        {"write_file", {{"path", path(name)}, {"content", "old\n"}}},
        {"edit_file", {{"path", path(name)}, {"old_text", "old"}, {"new_text", "new"}}},
        {"list_dir", {{"path", folder}}},
        {"bash_run", {{"command", "cd"}, {"cwd", folder}}},
    };
    for (const auto& [tool, params] : calls) {
        const auto answer = call(tool, params);
        EXPECT_THAT(answer, testing::Not(HasSubstr("outside the allowed paths"))) << tool;
        // Success is accepted too. An error must name the failed resolution and must not pass for
        // a path outside the allowed ones.
        if (answer.starts_with("error: ")) {
            EXPECT_THAT(answer, HasSubstr(" could not be resolved to its canonical form: ")) << tool;
        }
    }
}

TEST_F(WindowsTools, AKilledCallEndsAllThatItsCommandStarted) {
    // The child prints the id of a sleeper that it started, then waits for it.
    const auto child = test::must(platform::sibling_program("tw_test_child"));
    // The file exists, empty, before the command runs, so the polling below can read it from the
    // start.
    const auto ids = write("ids", "");
    const auto command = fmt::format("{} start-sleeper and-wait > {}", to_text(child), ids);
    const auto params = json::compact(json::Value{{"command", command}, {"timeout_ms", 60'000}});
    const auto tools =
        test::must(platform::Process::start({.program = TW_TOOLS_PROGRAM, .args = {"bash_run", params}}));
    ASSERT_TRUE(test::eventually([&] { return parse_integer<platform::ProcessId>(trim(content("ids"))).has_value(); }));
    const auto sleeper = parse_integer<platform::ProcessId>(trim(content("ids"))).value();
    // The program is ended from outside and gets no chance to clean up, so the sleeper's end
    // cannot depend on code that runs at its exit.
    test::must(platform::kill_process(tools->id()));
    tools->wait();
    const auto is_running = [&] {
        return std::ranges::count(test::must(platform::running_programs()), sleeper, &platform::RunningProgram::id) !=
               0;
    };
    EXPECT_TRUE(test::eventually([&] { return !is_running(); }));
}

}  // namespace
}  // namespace tw::tools
