#include <future>

#include "base/text.h"
#include "platform/folders.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "workspace/terminals.h"

namespace tw::workspace {
namespace {

using test::error_of;
using test::must;

class TerminalsTest : public testing::Test {
protected:
    /// The first poll that reports the end.
    TerminalPoll await_end(const std::string& id) {
        TerminalPoll poll;
        EXPECT_TRUE(test::eventually([&] { return !(poll = must(terminals_.poll(id, 0))).alive; }));
        return poll;
    }

    std::string await_first_line(const std::string& id) {
        EXPECT_TRUE(test::eventually([&] { return !must(terminals_.poll(id, 0)).chunks.empty(); }));
        return std::string(trim(must(terminals_.poll(id, 0)).chunks.at(0).data));
    }

    static std::string text_of(const TerminalPoll& poll, ChunkStream stream) {
        std::string text;
        for (const auto& chunk : poll.chunks) {
            if (chunk.stream == stream) text += chunk.data;
        }
        return text;
    }

    test::TempHome home_;
    std::vector<std::string> markers_;
    Terminals terminals_{home_.path(), [this](std::string_view line, std::string_view prefix) {
                             markers_.push_back(fmt::format("{} {}", prefix, line));
                         }};
};

TEST_F(TerminalsTest, ReportsTheExitCodeOnceAndWithAllOutput) {
    const auto id = must(terminals_.start("sh"));
    EXPECT_THAT(id, testing::MatchesRegex("[0-9a-f]{24}"));
    EXPECT_TRUE(terminals_.list().at(0).alive);
    must(terminals_.write(id, R"(seq 2000 >&2 & seq 2000; wait; printf 'a\377b\nlast'; exit 3)"));

    const auto poll = await_end(id);
    EXPECT_EQ(poll.exit_info, "exit code 3");
    ASSERT_EQ(poll.chunks.size(), 4004);
    EXPECT_EQ(poll.chunks.back().seq, 4004);
    EXPECT_THAT(text_of(poll, ChunkStream::Stdout), testing::EndsWith("2000\na\uFFFDb\nlast"));
    EXPECT_EQ(text_of(poll, ChunkStream::System), "[stdout closed]\n[stderr closed]\n");

    EXPECT_EQ(must(terminals_.poll(id, 4004)).exit_info, "process already reaped or killed");
    EXPECT_EQ(error_of(terminals_.write(id, "x")), "session already ended");
    EXPECT_FALSE(terminals_.list().at(0).alive);
}

TEST_F(TerminalsTest, AKillEndsABlockedWriteAndWhatTheShellStarted) {
    const auto id = must(terminals_.start("sh"));
    must(terminals_.write(id, "sleep 600 & echo $!; wait"));
    const auto status_file = to_path("/proc/" + await_first_line(id) + "/stat");
    auto blocked = std::async(std::launch::async, [&] { return terminals_.write(id, std::string(1 << 20, 'x')); });
    ASSERT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

    terminals_.kill(id);
    EXPECT_FALSE(blocked.get());
    EXPECT_TRUE(test::eventually([&] { return contains(platform::read_file(status_file).value_or(") Z"), ") Z"); }));
    EXPECT_EQ(error_of(terminals_.poll(id, 0)), "terminal session '" + id + "' not found");
    terminals_.kill(id);
}

TEST_F(TerminalsTest, WhatLeftTheShellsSessionEndsWithAKillOrWithTheShell) {
    const auto escaped = R"sh(until [ "$(cut -d' ' -f6 /proc/$!/stat)" = $! ]; do :; done; echo $!)sh";
    for (const bool killed : {true, false}) {
        const auto id = must(terminals_.start("sh"));
        must(terminals_.write(id, std::string("setsid sleep 333 >/dev/null 2>&1 & ") + escaped));
        const auto escapee = parse_integer<platform::ProcessId>(await_first_line(id)).value();
        const auto status_file = to_path(fmt::format("/proc/{}/stat", escapee));
        if (killed) {
            terminals_.kill(id);
        } else {
            must(terminals_.write(id, "exit"));
            EXPECT_EQ(await_end(id).exit_info, "exit code 0");
        }
        EXPECT_TRUE(test::eventually([&] { return !platform::is_file(status_file); })) << killed;
    }
}

TEST_F(TerminalsTest, TheTextInterfaceGetsItsSettingsAndItsMarkerIsNeverShown) {
    const auto script = home_.write("tidewell-gateway.mjs", "");
    home_.write("node",
                "#!/bin/sh\necho \"$* $VAVORODO_NO_PLUGINS $VAVORODO_CONFIG_PATH $VAVORODO_STATE_DIR\"\n"
                "printf '[TW-401] {}\\nplain\\n[TW-401] cut\\r\\n' >&2",
                platform::Access::Executable);
    const auto id = must(terminals_.start("tw-terminal"));
    const auto poll = await_end(id);

    EXPECT_EQ(text_of(poll, ChunkStream::Stdout),
              fmt::format("{} tui --local 1 {} {}\n",
                          to_text(script),
                          to_text(platform::chat_json_path()),
                          to_text(platform::gateway_state_dir())));
    EXPECT_EQ(text_of(poll, ChunkStream::Stderr), "plain\n");
    const auto prefix = "[tidewell][tw-terminal " + id + "] ";
    EXPECT_THAT(markers_, testing::ElementsAre(prefix + "{}", prefix + "cut"));
}

TEST_F(TerminalsTest, AFailedStartRegistersNothing) {
    platform::set_env("PATH", to_text(home_.path()));
    EXPECT_THAT(error_of(terminals_.start("zsh")), testing::StartsWith("spawn zsh: "));
    EXPECT_TRUE(terminals_.list().empty());
}

}  // namespace
}  // namespace tw::workspace
