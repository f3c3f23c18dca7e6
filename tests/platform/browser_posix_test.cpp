/*
 * Runs shell scripts in the browser's place and checks what BrowserProcess gives them, how it ends
 * them, and which browser and version are found. A script reads what a test writes on descriptor 3
 * and answers on descriptor 4, so its first output also tells the test that the script is running.
 * Tests about processes left behind take an id from that output and look for it in the system's
 * process table. The last two tests start no BrowserProcess: they put small programs in a
 * temporary home and ask about those.
 */
#include <algorithm>
#include <array>
#include <csignal>

#include "base/text.h"
#include "platform/browser.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process_table.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::must;

/// A stand-in for the browser: a shell script, which gets the pipe's flag as `$1`.
std::unique_ptr<BrowserProcess> start_script(std::string script) {
    // With `-c`, the word after the script becomes `$0`. The trailing "sh" fills that place, so
    // the flag that start() appends arrives as `$1`.
    return must(BrowserProcess::start({.program = "/bin/sh", .args = {"-c", std::move(script), "sh"}}));
}

/// The stand-in's next bytes, which these tests write in one piece.
std::string next_bytes(BrowserProcess& browser) {
    std::array<char, 256> buffer;
    // A read of 0 bytes is the end of the pipe and gives an empty string.
    return {buffer.data(), must(browser.read(buffer.data(), buffer.size()))};
}

bool is_running(ProcessId id) {
    return std::ranges::count(must(running_programs()), id, &RunningProgram::id) != 0;
}

ProcessId printed_id(std::string_view output) {
    // `echo` ends the id with a newline, which has to go before the number is parsed.
    return parse_integer<ProcessId>(trim(output)).value();
}

TEST(PosixBrowser, TalksOverDescriptorsThreeAndFourAndGetsThePipesFlag) {
    const auto browser = start_script(R"(printf '%s|' "$1" >&4; exec cat <&3 >&4)");
    // The explicit length keeps the closing NUL; without it the string would stop at "hello".
    must(browser->write(std::string("hello\0", 6)));
    std::string echoed;
    // The flag and the echo come from two programs, so they may arrive in separate reads. The
    // whole is 23 + 1 + 6 = 30 bytes, just under the limit of 32.
    while (echoed.size() < 32 && !echoed.ends_with('\0')) {
        echoed += next_bytes(*browser);
    }
    EXPECT_EQ(echoed, std::string("--remote-debugging-pipe|hello\0", 30));
}

TEST(PosixBrowser, InheritsNoOtherDescriptor) {
    // `exec` puts sleep in the shell's place under the same id, so browser->id() still names the
    // process to look at.
    const auto browser = start_script("echo >&4; exec sleep 60");
    next_bytes(*browser);
    const auto descriptors = [&] {
        std::vector<std::string> numbers;
        // A folder that cannot be listed counts as empty, which fails the comparison and leads to
        // another try.
        for (const auto& entry : list_folder(fmt::format("/proc/{}/fd", browser->id())).value_or(std::vector<Path>{})) {
            numbers.push_back(to_text(entry.filename()));
        }
        std::ranges::sort(numbers);
        return join(numbers, " ");
    };
    // The shell keeps descriptors of its own, closed on exec; the kernel gives the process its new name before it
    // closes them, so a look at that moment still finds them. A descriptor that was inherited stays.
    EXPECT_TRUE(eventually([&] { return descriptors() == "0 1 2 3 4"; })) << descriptors();
}

TEST(PosixBrowser, KillEndsTheBrowserAndWhatItStarted) {
    const auto browser = start_script("sleep 60 & echo $! >&4; exec sleep 60");
    const auto started = printed_id(next_bytes(*browser));
    // Without this, the check after the kill would also pass for a process that never ran.
    ASSERT_TRUE(is_running(started));

    browser->kill();
    // A death by signal is reported as a shell does it: 128 + 9 = 137.
    EXPECT_EQ(browser->wait_for(5s), 128 + SIGKILL);
    EXPECT_EQ(next_bytes(*browser), "");
    EXPECT_TRUE(eventually([&] { return !is_running(started); }));
    browser->kill();  // Harmless after the end.
}

TEST(PosixBrowser, WhatTheBrowserLeavesBehindEndsWithIt) {
    // The shell ends by itself with code 3 while its sleep would go on for a minute; the test
    // never calls kill().
    const auto browser = start_script("sleep 60 & echo $! >&4; exit 3");
    const auto started = printed_id(next_bytes(*browser));
    EXPECT_EQ(browser->wait_for(5s), 3);
    EXPECT_TRUE(eventually([&] { return !is_running(started); }));
}

TEST(PosixBrowser, AProgramThatCannotStartIsAnError) {
    const auto started = BrowserProcess::start({.program = "/nonexistent/chromium"});
    ASSERT_FALSE(started);
    EXPECT_THAT(started.error().text, testing::HasSubstr("/nonexistent/chromium"));
}

TEST(PosixBrowser, IsTheOneThatTidewellBrowserNamesOrTheFirstOnThePath) {
    const test::TempHome home;
    const auto chrome = home.write("bin/google-chrome", "#!/bin/sh\n");
    const auto edge = home.write("bin/microsoft-edge", "#!/bin/sh\n");
    for (const auto& program : {chrome, edge}) {
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    // The path holds the temporary folder alone, so a browser installed on the machine cannot be
    // found.
    set_env("PATH", to_text(home / "bin"));
    EXPECT_EQ(find_browser(), chrome);

    // A bare name is looked up on the path, where it wins over Chrome; the full path below works
    // as well.
    set_env("TIDEWELL_BROWSER", "microsoft-edge");
    EXPECT_EQ(find_browser(), edge);
    set_env("TIDEWELL_BROWSER", to_text(edge));
    EXPECT_EQ(find_browser(), edge);
    // Never another than the one named.
    set_env("TIDEWELL_BROWSER", to_text(home / "bin" / "chromium"));
    // Both other browsers are still on the path, yet neither takes the place of the missing one.
    EXPECT_EQ(find_browser(), std::nullopt);
}

TEST(PosixBrowser, ItsVersionIsTheLastLineThatItPrintsForVersion) {
    const test::TempHome home;
    struct Case {
        std::string_view script;
        std::optional<std::string> version;
    };
    // In turn: a wrapper's line before the version is passed over, a failing exit code voids what
    // was printed, and no output means no version.
    const std::array cases{
        Case{"echo 'a wrapper says this'; echo 'Chromium 131.0.6778.85 built on Debian'",
             "Chromium 131.0.6778.85 built on Debian"},
        Case{"echo 'Chromium 131'; exit 3", std::nullopt},
        Case{"", std::nullopt},
    };
    for (const auto& [script, version] : cases) {
        // The program exits with 9 unless its first argument is `--version`, so the first case
        // also proves which argument it gets.
        const auto program =
            home.write("bin/browser", fmt::format("#!/bin/sh\n[ \"$1\" = --version ] || exit 9\n{}\n", script));
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        EXPECT_EQ(browser_version(program), version) << script;
    }
    EXPECT_EQ(browser_version("/nonexistent/chromium"), std::nullopt);
}

}  // namespace
}  // namespace tw::platform
