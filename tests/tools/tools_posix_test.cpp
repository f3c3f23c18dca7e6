/*
 * Runs the real tools program against what POSIX systems add: links, permissions, named pipes,
 * resource limits, process trees and TLS through the openssl command. A test prepares files in the
 * temporary home, calls the program through the ToolTest helpers, and then judges the answer
 * together with what is left on disk or in the process table. The shell tests have their commands
 * print process ids, which are looked up afterwards to see who survived.
 */
#include <sys/stat.h>

#include "base/guarded.h"
#include "platform/process_table.h"
#include "tool_call.h"
#include "tools/path_guard.h"
#include "tools/web_fetch.h"

namespace tw::tools {
namespace {

namespace fs = std::filesystem;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// Runs the writing tools through the same situations, so that they keep the same promises about
// the file they replace.
class Writing : public ToolTest {
protected:
    static constexpr std::array kWriters = {"write_file", "edit_file", "apply_patch"};

    /// Makes each of the three turn "old\n" into `line`.
    static json::Value change(const std::string& file, const std::string& line) {
        // One object holds the parameters of three tools, and each takes the members it knows:
        // write_file the content, edit_file the old and new text, apply_patch the patch.
        return {{"path", file},
                {"content", line},
                {"old_text", "old\n"},
                {"new_text", line},
                {"patch", "+++ " + file + "\n@@\n-old\n+" + line}};
    }
};

TEST_F(Writing, KeepsPermissionsAndLinks) {
    write("script", "");
    fs::permissions(path("script"), fs::perms(0750));
    fs::create_symlink("script", path("link"));
    for (const char* tool : kWriters) {
        // The content is reset through the real name, then changed through the link. A tool that
        // put a new file in the link's place would leave "script" at "old\n".
        write("script", "old\n");
        call(tool, change(path("link"), "new\n"));
        EXPECT_EQ(content("script"), "new\n") << tool;
        EXPECT_EQ(fs::status(path("link")).permissions(), fs::perms(0750)) << tool;
    }
    // The 6 bytes are the length of the link's own target text, "script"; the file behind it holds
    // 4. So the link is still a link.
    EXPECT_THAT(call("list_dir", {{"path", path("")}}), HasSubstr("[file] link (6 bytes)"));
}

TEST_F(Writing, LeavesTheOldContentWhenTheDiskIsFull) {
    // With its newline this is 5001 bytes, well above the one block that "ulimit -f 1" grants, be
    // it 512 or 1024 bytes. Exceeding that limit raises SIGXFSZ, which by default ends a process,
    // yet answer_of expects an ordinary failure with exit code 1.
    const auto too_much = std::string(5000, 'x') + '\n';
    const auto file = write("a", "old\n");
    for (const char* tool : kWriters) {
        EXPECT_THAT(call_limited("-f 1", tool, change(file, too_much)), HasSubstr(": cannot write "));
        EXPECT_EQ(content("a"), "old\n") << tool;
    }
    // A single entry also shows that no half-written temporary file stays behind.
    EXPECT_EQ(call("list_dir", {{"path", path("")}}), "[file] a (4 bytes)");

    EXPECT_THAT(call_limited("-f 1", "remember_fact", {{"fact", too_much}}), HasSubstr(": cannot write "));
    // No part of the fact may remain, or the next one would be appended to a broken line.
    EXPECT_EQ(platform::read_file(local_workspace_root() / "remembered-facts.jsonl"), "");
}

TEST_F(Writing, RefusesAHugeFileUnderAMemoryLimit) {
    // Resizing makes a file of 1 GiB without writing its content. The limit of 500000 KiB is about
    // half of that, so the text cannot be held in memory.
    fs::resize_file(write("huge", ""), 1 << 30);
    EXPECT_EQ(call_limited("-v 500000", "edit_file", change(path("huge"), "")), "error: edit_file: out of memory");
}

TEST_F(Writing, RefusesAPipe) {
    // Nothing has been written yet, so Documents has to be made before the pipe can lie in it.
    fs::create_directories(path(""));
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // An ordinary open of a pipe waits for someone at the other end, so a tool that merely opened
    // it would hang.
    for (const char* tool : {"read_file", "write_file", "edit_file", "apply_patch"}) {
        EXPECT_THAT(call(tool, change(path("pipe"), "new\n")), EndsWith("not a regular file")) << tool;
    }
}

TEST_F(ToolTest, AnAnswerThatCannotBeWrittenIsAFailure) {
    // Gives the listing one entry, because an empty answer would leave nothing that could fail to
    // be written.
    home_.write("Documents/a", "");
    const auto params = json::compact(json::Value{{"path", path("")}});
    // The first closes standard output before the program starts; the second accepts the open but
    // fails writes as if the disk were full.
    for (const char* output : {">&-", ">/dev/full"}) {
        const auto script = fmt::format(R"(exec "$0" list_dir "$1" {})", output);
        const auto ran = run({.program = "sh", .args = {"-c", script, TW_TOOLS_PROGRAM, params}}, "");
        EXPECT_EQ(ran.exit_code, 1) << output;
        EXPECT_THAT(ran.errors.bytes, EndsWith("could not write the answer to standard output\n")) << output;
    }
}

class Shell : public ToolTest {
protected:
    /// In the command, the id of `tidewell-tools`, the parent of the command's keeper.
    inline static const std::string kTools = "$(cut -d' ' -f4 /proc/$PPID/stat)";

    static std::string sh(const std::string& command, int timeout_ms = 30'000) {
        return call("bash_run", {{"command", command}, {"timeout_ms", timeout_ms}});
    }

    /// The process whose id is the last line of `output`.
    static platform::ProcessId last_id(const std::string& output) {
        // Throws if the last line is not a number, so a command must print the id after its other
        // output.
        return parse_integer<platform::ProcessId>(split_lines(output).back()).value();
    }

    static bool is_running(platform::ProcessId id) {
        return std::ranges::count(test::must(platform::running_programs()), id, &platform::RunningProgram::id) != 0;
    }

    // Polls, because a process may stay in the table for a moment after it was told to end.
    static bool ends_soon(platform::ProcessId id) {
        return test::eventually([&] { return !is_running(id); });
    }
};

TEST_F(Shell, RepliesWithBothStreams) {
    EXPECT_EQ(sh("printf 'a\\377'; printf b >&2"), "a\uFFFD\n--- stderr ---\nb");
    // 137 is 128 + 9, the shell's way of reporting death by signal 9. The output from before it is
    // kept.
    EXPECT_EQ(sh("echo last; kill -9 $$"), "error: bash_run: command exited with code 137\nlast\n");
    // The length of 5 keeps the NUL, which no program argument can hold, so the shell cannot be
    // started.
    EXPECT_THAT(sh({"echo\0", 5}), StartsWith("error: bash_run: failed to spawn shell: failed to spawn command: "));
}

TEST_F(Shell, CutsEachStreamAtItsCap) {
    // Standard output goes over the cap of 5242880 bytes and gets a note, while standard error
    // meets it exactly and gets none. One byte more, below, brings the note.
    const auto answer = sh("head -c 6000000 /dev/zero; head -c 5242880 /dev/zero >&2");
    const std::string kept(5'242'880, '\0');
    // Compared inside EXPECT_TRUE, so that a failure does not print megabytes.
    EXPECT_TRUE(answer ==
                kept + "\n\n[output truncated at 5242880 bytes; command produced more]\n--- stderr ---\n" + kept);
    EXPECT_TRUE(sh("head -c 5242881 /dev/zero >&2").ends_with("\n\n[stderr truncated at 5242880 bytes]"));
}

TEST_F(Shell, EndsTheWholeTreeAtTheLimitAndKeepsItsOutput) {
    // The "wait" keeps the shell alive past the limit; without it the command would end at once
    // and leave its job running.
    const auto answer = sh("sleep 100 & echo $!; wait", 1000);
    EXPECT_THAT(answer, StartsWith("error: bash_run: command exceeded its 1000ms timeout and was terminated (ran "));
    EXPECT_THAT(answer, HasSubstr("(max 60000).\nOutput captured before termination:\n"));
    EXPECT_TRUE(ends_soon(last_id(answer)));
}

TEST_F(Shell, EndsTheCommandWhenItIsEndedItself) {
    // Field 4 of a stat line is the parent's id, which is how kTools gets from the keeper to the
    // program. The program must catch the signal and still answer, because the id is read from
    // that answer.
    EXPECT_TRUE(ends_soon(last_id(sh("sleep 100 & echo $!; kill " + kTools + "; wait"))));
}

TEST_F(Shell, EndsTheCommandsWholeTreeWhenItIsKilledMidCall) {
    // A job of the shell's, one that left its session, and the shell, which waits in a quiet foreground command.
    const auto ids = write("ids", "");
    // Field 6 of a stat line is the session, so the loop waits until setsid has taken effect. The
    // ids go to a file because a killed program gives no answer.
    const auto command = R"sh(sleep 351 & a=$!; setsid sleep 352 & b=$!; )sh"
                         R"sh(until [ "$(cut -d' ' -f6 /proc/$b/stat)" = $b ]; do :; done; )sh"
                         "echo $a $b $$ > '" +
                         ids + "'; sleep 353";
    const auto params = json::compact(json::Value{{"command", command}, {"timeout_ms", 60'000}});
    const auto tools =
        test::must(platform::Process::start({.program = TW_TOOLS_PROGRAM, .args = {"bash_run", params}}));
    // The file exists from the start and may be seen empty, so three ids are awaited, not the
    // file.
    ASSERT_TRUE(
        test::eventually([&] { return split(trim(platform::read_file(to_path(ids)).value_or("")), ' ').size() == 3; }));
    test::must(platform::kill_process(tools->id()));
    // 137 stands for signal 9, which cannot be caught, so the program itself had no chance to
    // clean up.
    EXPECT_EQ(tools->wait(), 137);
    const auto started = content("ids");
    for (const auto id : split(trim(started), ' ')) {
        EXPECT_TRUE(ends_soon(parse_integer<platform::ProcessId>(id).value())) << id;
    }
}

TEST_F(Shell, EndsWhatLeftItsGroupOrSessionAtTheLimitAndWhenItIsEndedItself) {
    // Each names, on the last line, a process that leads a session of its own by then; in the second form its parent
    // has ended too, so that nothing links it to the command any more.
    const auto escaped = R"sh(until [ "$(cut -d' ' -f6 /proc/$p/stat)" = $p ]; do :; done; echo $p; )sh";
    // The second form sends the sleeper's output to /dev/null; otherwise it would hold the
    // substitution's pipe open and the shell would wait for it before going on.
    const std::array escapes = {std::string("setsid sleep 322 & p=$!; ") + escaped,
                                std::string("p=$(sh -c 'setsid sleep 323 >/dev/null 2>&1 & echo $!'); ") + escaped};
    // A command asked to end goes on running: one that ends by itself at the same instant may leave its jobs.
    const std::array<std::string, 3> ends = {
        "sleep 100", "kill " + kTools + "; sleep 100", "kill -INT " + kTools + "; sleep 100"};
    for (const auto& escape : escapes) {
        for (const auto& end : ends) {
            // Each of the two escapes meets three endings: the 1500 ms limit, a plain kill, which
            // sends TERM, and INT.
            const auto answer = sh(escape + end, 1500);
            EXPECT_TRUE(ends_soon(last_id(answer))) << escape << end;
        }
    }
}

TEST_F(Shell, DoesNotWaitForAChildThatHoldsThePipes) {
    // The command ends at once, so neither the wait for its pipes nor the child that it leaves is a time-out, and the
    // jobs that it leaves are its own business.
    for (const auto* command : {"sleep 100 & echo $!", "setsid sleep 100 & echo $!"}) {
        const auto answer = sh(command, 200);
        EXPECT_THAT(answer, testing::MatchesRegex("[0-9]+\n"));
        // Has to be asked before the kill below, which keeps the sleeper from outliving the test.
        EXPECT_TRUE(is_running(last_id(answer))) << command;
        test::must(platform::kill_process(last_id(answer)));
    }
}

TEST_F(Shell, RunsNothingWhenAPathLiesOutside) {
    const auto file = write("a", "text");
    EXPECT_EQ(sh("cat ~/Documents/a '" + file + "'"), "texttext");
    // The first path is allowed and the second is not. That "a" survives shows that the whole
    // command is judged before any of it runs.
    EXPECT_THAT(sh("rm " + file + " ~/.profile"),
                StartsWith("error: bash_run: command contains path " + escaped_path(home_ / ".profile") +
                           " which is outside allowed paths. Hint: "));
    EXPECT_EQ(content("a"), "text");
}

TEST_F(Shell, HandsPythonItsCodeUntouchedByAShell) {
    home_.write("bin/py", "#!/bin/sh\nprintf '%s|' \"$@\"; exit 2", platform::Access::Executable);
    platform::set_env("PATH", to_text(home_ / "bin"));
    // A shell would expand $HOME and the backquotes inside double quotes; here they arrive as
    // written.
    EXPECT_EQ(sh(R"(py -c "$HOME `x`" y)"), "error: bash_run: python command exited with code 2\n-c|$HOME `x`|y|");
    EXPECT_THAT(sh("python -c 1"), StartsWith("error: bash_run: failed to spawn python: "));
    // The rest of the line is the shell's, not the interpreter's.
    platform::set_env("PATH", to_text(home_ / "bin") + ":/usr/bin:/bin");
    EXPECT_EQ(sh("py -c 'x' y || echo two; echo three >&2"), "-c|x|y|two\n\n--- stderr ---\nthree\n");
}

using SecureFetch = ToolTest;

TEST_F(SecureFetch, RefusesACertificateThatIsUntrustedOrForAnotherHost) {
    const auto pem = to_text(home_ / "site.pem");
    const auto key = to_text(home_ / "site.key");
    const platform::Command make{
        .program = "openssl",
        .args = {
            "req", "-x509", "-newkey", "ed25519", "-nodes", "-subj", "/CN=right.example", "-keyout", key, "-out", pem}};
    ASSERT_EQ(run(make, "").exit_code, 0);

    // Filled by the output callback while the test reads it, hence the lock. It is declared before
    // the server so that it outlives the callback.
    Guarded<std::string> printed;
    const auto server = test::must(platform::Process::start(
        {.program = "openssl", .args = {"s_server", "-www", "-accept", "127.0.0.1:0", "-cert", pem, "-key", key}},
        {.on_output = [&](platform::Stream, std::string_view bytes) { *printed.lock() += bytes; }}));
    // Port 0 lets the system choose a free port, which is known only once the server prints its
    // address; the port is what follows the last colon.
    ASSERT_TRUE(test::eventually([&] { return contains(printed.copy(), "127.0.0.1:"); }));
    const std::string port(trim(split(printed.copy(), ':').back()));

    const auto fetch_trusting = [&](const std::string& host) {
        auto request = pinned_request({"https://" + host + ":" + port, platform::Ipv4{127, 0, 0, 1}}, Duration(30'000));
        request.trusted_roots = pem;
        return test::error_of(net::fetch(request));
    };
    EXPECT_EQ(fetch_trusting("right.example"), "(succeeded)");
    EXPECT_THAT(fetch_trusting("wrong.example"), HasSubstr("does not match"));

    // Lets the program past its check for private addresses, so that the refusal comes from the
    // certificate, which it has no reason to trust.
    platform::set_env("TW_WEB_FETCH_ALLOW_PRIVATE", "1");
    EXPECT_THAT(call("tw_web_fetch", {{"url", "https://127.0.0.1:" + port}}), HasSubstr("certificate"));
}

}  // namespace
}  // namespace tw::tools
