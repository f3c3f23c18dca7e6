/*
 * Runs the real tools program as a user would and compares its answers, its exit codes and what it
 * leaves on disk. Parameters go in as JSON, ToolTest turns the result into one string, and the
 * tests match that string, with failures marked by "error: ". The file, patch and command tests
 * work under the temporary home's Documents folder. The fetch tests talk to a fake server on
 * loopback, and are skipped where the program has no isolated network, so they cannot reach
 * further.
 */
#include "isolated_network.h"
#include "support/fake_server.h"
#include "tool_call.h"
#include "tools/path_guard.h"

namespace tw::tools {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// The usage text and the unknown-tool error both have to show this list, in this order.
const std::string kToolList =
    "[read_file, write_file, edit_file, list_dir, bash_run, apply_patch, remember_fact, tw_web_fetch]";

using Program = ToolTest;

TEST_F(Program, ShowsItsUsage) {
    // Calls run directly, because answer_of accepts exit codes 0 and 1 while wrong usage gives 2.
    const auto ran = run({.program = to_path(TW_TOOLS_PROGRAM)}, "");
    EXPECT_EQ(ran.exit_code, 2);
    EXPECT_THAT(ran.errors.bytes, StartsWith("[tidewell-tools] tidewell-tools v"));
    EXPECT_THAT(ran.errors.bytes, HasSubstr(" UTC)\nusage: tidewell-tools <tool_name> [params_json_or_-]\n"));
    EXPECT_THAT(ran.errors.bytes, EndsWith("  valid tool names: " + kToolList + "\n"));
}

TEST_F(Program, TakesParametersFromEitherPlaceAndSurvivesBadOnes) {
    // Encoded as JSON, since a Windows path holds backslashes that have to be escaped.
    const auto path_member = "\"path\":" + json::compact(write("a", "text"));
    // Parameters come from the second argument, or from standard input if it is "-" or absent; an
    // empty one is an error. Of two "path" members the later wins. A max_bytes of -1 or 1e0 is
    // passed over: read as 1, the latter would refuse the 4 bytes of "text". The million brackets
    // must give a parse error, not exhaust the stack.
    const struct {
        std::vector<std::string> args;
        std::string input;
        // What the answer starts with, because the JSON parser's own words may follow.
        std::string answer;
    } cases[] = {
        {{"read_file", "{" + path_member + "}", "ignored"}, "", "text"},
        {{"read_file", "-"}, R"({"path":1,)" + path_member + R"(,"max_bytes":-1})", "text"},
        {{"read_file"}, "{" + path_member + R"(,"max_bytes":1e0})", "text"},
        {{"Read_file"}, "", "error: unknown tool: Read_file (valid: " + kToolList + ")"},
        {{"read_file", ""}, "", "error: argv[2] is not valid JSON: "},
        {{"read_file"}, "{} {}", "error: stdin is not valid JSON: "},
        {{"read_file"}, std::string(1'000'000, '['), "error: stdin is not valid JSON: "},
        {{"read_file"}, "\"\xff\"", "error: could not read stdin: "},
        {{"read_file"}, "[]", "error: missing required field: path"},
        {{"edit_file"}, R"({"path":"x","old_text":null})", "error: missing required field: old_text"},
        {{"tw_web_fetch"}, "null", "error: tw_web_fetch: missing required 'url' (string)"},
    };
    for (const auto& [args, input, answer] : cases) {
        EXPECT_THAT(answer_of(run({.program = to_path(TW_TOOLS_PROGRAM), .args = args}, input)), StartsWith(answer));
    }
}

TEST_F(Program, EchoesInputShortAndWithEveryCharacterVisible) {
    // Starts with terminal sequences, which could retitle or recolour the window of whoever reads
    // the message.
    const auto hostile = [](std::string_view tail) {
        return "\x1b]0;\a\x1b[0m" + std::string(100'000, 'a') + std::string(tail);
    };
    // The echo is cut at 200 characters, counted before escaping: the sequences make 9, so 191
    // letters remain before the ellipsis.
    const auto shown = "\\u{1b}]0;\\u{7}\\u{1b}[0m" + std::string(191, 'a') + "…";
    const auto ran = run({.program = to_path(TW_TOOLS_PROGRAM), .args = {hostile("")}}, "");
    EXPECT_EQ(answer_of(ran), "error: unknown tool: " + shown + " (valid: " + kToolList + ")");
    EXPECT_THAT(call("tw_web_fetch", {{"url", "http://" + hostile(".local/")}}),
                StartsWith("error: tw_web_fetch: blocked hostname '" + shown + "'."));
    EXPECT_THAT(call("apply_patch", {{"patch", "+++ " + path("a") + "\n@@\n" + hostile("")}}),
                StartsWith("error: apply_patch: malformed line: \"" + shown + "\""));
    // A scheme is cut at 40 characters, here the escape character and 39 letters, with no
    // ellipsis.
    EXPECT_EQ(call("tw_web_fetch", {{"url", "\x1b" + std::string(50, 'a') + "://"}}),
              "error: tw_web_fetch: refusing url with non-http(s) scheme: \\u{1b}" + std::string(39, 'a'));
}

TEST_F(Program, KeepsEveryToolInsideTheAllowedFolders) {
    const auto secret = home_.write("secret", "a\n");
    write("a", "");
    // The ways out are a plain absolute path, a step up from an allowed folder, and steps up
    // through a folder that does not exist.
    for (const auto& way_out : {to_text(secret), path("../secret"), path("new/../../secret")}) {
        // Carries the path wherever one of the tools looks for it: in "path", in "cwd" for
        // bash_run and in the patch header. The command itself is harmless, so only its folder can
        // be refused.
        const json::Value params{{"path", way_out},
                                 {"content", "b"},
                                 {"old_text", "a"},
                                 {"new_text", "b"},
                                 {"cwd", way_out},
                                 {"patch", "+++ " + way_out + "\n@@\n+b"},
                                 {"command", "exit"}};
        for (const char* tool : {"read_file", "write_file", "edit_file", "list_dir", "bash_run", "apply_patch"}) {
            EXPECT_THAT(call(tool, params), EndsWith("paths (Documents, Desktop, Downloads, TW workspace)")) << tool;
        }
    }
    EXPECT_EQ(platform::read_file(secret), "a\n");
    // A refused write must not have made parent folders on its way.
    EXPECT_FALSE(platform::path_exists(home_ / "Documents/new"));
}

using FileTools = ToolTest;

TEST_F(FileTools, ReadGivesTheExactTextWithinItsLimit) {
    // A byte order mark of 3 bytes, é with 2, a line ending of 2 and a NUL make 8; the explicit
    // length keeps the NUL.
    const std::string text("\xEF\xBB\xBFé\r\n\0", 8);
    const auto file = write("a", text);
    // Blanks around the path are dropped, and a limit equal to the file's size is still enough.
    EXPECT_EQ(call("read_file", {{"path", " " + file + " "}, {"max_bytes", 8}}), text);
    EXPECT_EQ(call("read_file", {{"path", file}, {"max_bytes", 7}}),
              "error: read_file: file is 8 bytes, exceeds max_bytes=7");
    EXPECT_EQ(call("read_file", {{"path", write("b", "\xff")}}), "error: read_file: file is not valid UTF-8");
    EXPECT_THAT(call("read_file", {{"path", path("c")}}),
                testing::AllOf(StartsWith("error: read_file: cannot stat " + shown("c")), EndsWith(" (os error 2)")));
    EXPECT_THAT(call("read_file", {{"path", path("")}}), StartsWith("error: read_file: cannot read "));
}

TEST_F(FileTools, WriteCreatesFoldersAndCountsBytes) {
    EXPECT_EQ(call("write_file", {{"path", path("x/y/a")}, {"content", "€"}}), "wrote 3 bytes to " + shown("x/y/a"));
    EXPECT_EQ(content("x/y/a"), "€");
    // Here "a" is already a file, so it cannot become a folder.
    EXPECT_THAT(call("write_file", {{"path", path("x/y/a/b/c")}, {"content", ""}}),
                StartsWith("error: write_file: cannot create parent dir: "));
    // The path is relative and would be refused too, so this answer shows that the size is checked
    // first. The content is one byte over 10 × 1024 × 1024.
    EXPECT_EQ(call("write_file", {{"path", "anywhere"}, {"content", std::string(10'485'761, 'a')}}),
              "error: write_file: content exceeds 10 MB limit");
}

TEST_F(FileTools, EditReplacesOnlyAUniqueText) {
    const auto edit = [&](const char* before, const char* old_text) {
        return call("edit_file", {{"path", write("a", before)}, {"old_text", old_text}, {"new_text", "e"}});
    };
    EXPECT_EQ(edit("café!", "é"), "edited " + shown("a") + ": replaced 1 characters with 1 characters");
    EXPECT_EQ(content("a"), "cafe!");
    // An empty text occurs exactly once in an empty file, so this edit is allowed.
    EXPECT_THAT(edit("", ""), StartsWith("edited "));
    // The empty text fits before, between and after the two characters. Counting by bytes would
    // give 4 places, as é has two.
    EXPECT_THAT(edit("éa", ""), HasSubstr("appears 3 times"));
    EXPECT_THAT(edit("b", "a"), HasSubstr("old_text not found in " + shown("a")));
    // Matches are counted without overlap; with overlap there would be 3.
    EXPECT_THAT(edit("aaaa", "aa"), HasSubstr("appears 2 times"));
    EXPECT_EQ(content("a"), "aaaa");
}

TEST_F(FileTools, ListShowsKindsAndStopsAtItsLimit) {
    write("a.txt", "twelve bytes");
    write("sub/b", "");
    const auto listing = call("list_dir", {{"path", path("")}});
    // Compared in any order, as a folder's entries come in no fixed one.
    EXPECT_THAT(split(listing, '\n'), testing::UnorderedElementsAre("[file] a.txt (12 bytes)", "[dir] sub"));
    EXPECT_EQ(call("list_dir", {{"path", path("")}, {"max_entries", 1}}), split(listing, '\n')[0]);
    EXPECT_EQ(call("list_dir", {{"path", path("")}, {"max_entries", 0}}), "");
    EXPECT_THAT(call("list_dir", {{"path", path("a.txt")}}), StartsWith("error: list_dir: cannot read "));
}

TEST_F(FileTools, RememberStoresOneLineForEachFact) {
    const auto file = local_workspace_root() / "remembered-facts.jsonl";
    // The line break inside the fact must stay escaped, or one fact would take two lines of the
    // file.
    EXPECT_EQ(call("remember_fact", {{"fact", "likes\ntea"}, {"tags", {"food"}}}),
              "remember_fact: stored locally (not yet synced to NIMBRA)");
    call("remember_fact", {{"fact", "cycles"}});
    // The failed call adds nothing, as the two lines read below show.
    EXPECT_EQ(call("remember_fact", {}), "error: missing required field: fact");
    EXPECT_EQ(platform::read_file(file), R"({"fact":"likes\ntea","tags":["food"]}
{"fact":"cycles","tags":[]}
)");
}

using PatchTool = ToolTest;

TEST_F(PatchTool, AppliesHunksByTheirLines) {
    // The first patch's second hunk needs the "c" that its first hunk made. In the second, the b/
    // prefix and the carriage returns are dropped, and a hunk that only adds goes to the top. In
    // the third, "x = 1" must match a whole line, not the end of "max = 1". The fourth keeps the
    // byte order mark.
    const struct {
        const char* before;
        const char* patch;
        const char* after;
    } cases[] = {
        {"a\nb\n", "*** Begin Patch\n*** Update File: FILE\nnote\n@@\n-a\n+c\n@@\n c\n-b\n*** End Patch\n\n", "c\n"},
        {"a\n", "--- a/FILE\r\n+++ b/FILE\r\n@@ -1 +1 @@\r\n+first", "first\na\n"},
        {"max = 1\nx = 1\n", "+++ FILE\n@@\n-x = 1", "max = 1\n"},
        {"\uFEFFa\n", "+++ FILE\n@@\n-a\n+b", "\uFEFFb\n"},
        {"-- note\nk\n", "+++ FILE\n@@\n--- note\n k\n+++ i;\n+++ a: b", "k\n++ i;\n++ a: b\n"},
        {"a\n", "+++ FILE\n@@\n-a\n+b\n--- FILE\n+++ FILE\n@@\n-b\n+c\n+++ FILE\n@@\n-c\n+d", "d\n"},
    };
    // In the fifth patch "--- note" and "+++ i;" are lines of the hunk, not headers: they remove
    // "-- note" and add "++ i;". The last patch names one file three times, and each section
    // builds on the one before.
    for (const auto& [before, patch, after] : cases) {
        EXPECT_EQ(call("apply_patch", {{"patch", replace_all(patch, "FILE", write("f", before))}}),
                  "apply_patch: applied");
        EXPECT_EQ(content("f"), after) << patch;
    }
}

TEST_F(PatchTool, LeavesAFileAloneUnlessEveryHunkFits) {
    // "ax" is part of a line and so does not match "max". A target of /dev/null means deletion; it
    // is refused although the section before it would fit. "b/f" loses its prefix and leaves the
    // relative "f".
    const std::pair<const char*, const char*> cases[] = {
        {"+++ FILE\n@@\n-max\n+b\n@@\n-c", "Aborting, no changes written."},
        {"+++ FILE\n@@\n-ax", "old text not found"},
        {"+++ FILE\n@@\n-max\n\n", "malformed line: \"\""},
        {"+++ FILE\n@@\n-max\n+++ /dev/null", "file deletion"},
        {"+++ FILE\n@@", "no hunks in patch"},
        {"+++ FILE.missing", "cannot read"},
        {"--- a/f\n+++ b/f\n@@\n-max", "path must be absolute (got \"f\")"},
        {"*** Delete File: FILE", "patch parsed but no file modified"},
    };
    for (const auto& [patch, error] : cases) {
        // The file is written afresh for each case, so no case depends on the one before.
        EXPECT_THAT(call("apply_patch", {{"patch", replace_all(patch, "FILE", write("f", "max\n"))}}),
                    HasSubstr(error));
        EXPECT_EQ(content("f"), "max\n") << patch;
    }
}

TEST_F(PatchTool, KeepsEarlierFilesWhenALaterOneFails) {
    // A patch is all or nothing within one file but not across files: "one" has lost its line by
    // the time "two" turns out not to fit.
    const auto patch = fmt::format("+++ {}\n@@\n-a\n+++ {}\n@@\n-a", write("one", "a\n"), write("two", "b\n"));
    EXPECT_THAT(call("apply_patch", {{"patch", patch}}), HasSubstr("not found in " + shown("two")));
    EXPECT_EQ(content("one"), "");
}

using CommandTool = ToolTest;

TEST_F(CommandTool, PassesQuotesToTheShellAndReportsTheExitCode) {
    write("a b", "");
    // The relative name "a b" lands in Documents because of cwd, and the quotes must reach the
    // shell intact, or the text would go to a file named "a".
    const auto answer = call("bash_run", {{"command", R"(echo hi> "a b"&& exit 3)"}, {"cwd", path("")}});
    EXPECT_EQ(answer, "error: bash_run: command exited with code 3\n");
    // Trimmed, because the line ending is up to the shell.
    EXPECT_EQ(trim(content("a b")), "hi");
}

// Gives each test a server of its own on loopback and the approval that fetching from there
// requires.
class WebFetch : public ToolTest {
protected:
    // The program inherits this from the test process, so it has to be set before a call. Capitals
    // are accepted, while "yes" is not, as a later test shows.
    WebFetch() { platform::set_env("TW_WEB_FETCH_ALLOW_PRIVATE", "TRUE"); }

    // A skip in SetUp also keeps the test's body from running.
    void SetUp() override {
        if (!network_is_isolated()) GTEST_SKIP() << "no network of its own, in which a fetch could reach only loopback";
    }

    std::string fetch(const net::HttpResponse& response, json::Value params = {}) {
        // The handler keeps its own copy of the response, since it stays registered after this
        // method has returned.
        server_.on("GET /", [response](const net::IncomingRequest&) { return response; });
        params["url"] = server_.url();
        return call("tw_web_fetch", params);
    }

    test::FakeServer server_;
};

TEST_F(WebFetch, ShowsStatusHeadersAndText) {
    const net::Headers headers{{"Content-Type", "text/html"}, {"Location", "/next"}};
    // The Location header appears for a redirect but not for a 200, and the byte that is not UTF-8
    // is replaced.
    EXPECT_EQ(fetch({200, "a\xff", headers}), "HTTP 200\nContent-Type: text/html\n\na\uFFFD");
    EXPECT_EQ(fetch({301, "moved", headers}), "HTTP 301\nContent-Type: text/html\nLocation: /next\n\nmoved");
    // Two bytes would cut é in half, so the text stops before it. A Content-Type that is not ASCII
    // is left out.
    EXPECT_EQ(fetch({200, "aéb", {{"Content-Type", "é"}}}, {{"max_bytes", 2}}),
              "HTTP 200\n\na\n\n[truncated at 2 bytes; full response was larger. Re-call with max_bytes if you need "
              "more.]");
    // A redirect is reported to the caller, not followed.
    EXPECT_THAT(server_.requests("GET /next"), testing::IsEmpty());
}

TEST_F(WebFetch, TellsFailuresApart) {
    EXPECT_EQ(fetch({404}), "error: tw_web_fetch: HTTP 404 for " + server_.url() + " (Not Found)");
    // One byte over 10 MiB fails the whole call, unlike max_bytes, which shortens the text.
    EXPECT_THAT(fetch({200, std::string(10'485'761, 'a')}), StartsWith("error: tw_web_fetch: body read error for "));
    server_.stall("GET /slow");
    // A timeout of 0 does not mean waiting without end: the server never answers, and the call
    // still returns.
    EXPECT_THAT(call("tw_web_fetch", {{"url", server_.url() + "/slow"}, {"timeout_ms", 0}}),
                StartsWith("error: tw_web_fetch: transport error for " + server_.url() + "/slow: timeout"));
    // The scheme is put in lower case and cut to 40 of its 50 letters.
    EXPECT_EQ(call("tw_web_fetch", {{"url", std::string(50, 'X') + "://a"}}),
              "error: tw_web_fetch: refusing url with non-http(s) scheme: " + std::string(40, 'x'));
}

TEST_F(WebFetch, EchoesTheAddressShortAndWithEveryCharacterVisible) {
    const auto url = server_.url() + "/\a" + std::string(100'000, 'a');
    // The address is cut at 200 characters before escaping, so the slash and the bell count as 2
    // and letters fill the rest.
    EXPECT_THAT(call("tw_web_fetch", {{"url", url}}),
                StartsWith(fmt::format("error: tw_web_fetch: transport error for {}\\u{{7}}{}…: ",
                                       server_.url() + "/",
                                       std::string(200 - server_.url().size() - 2, 'a'))));
}

TEST_F(WebFetch, ReachesNothingPrivateWithoutApproval) {
    // Replaces the approval that the constructor set with a word that does not count as one.
    platform::set_env("TW_WEB_FETCH_ALLOW_PRIVATE", "yes");
    EXPECT_THAT(fetch({}), StartsWith("error: tw_web_fetch: blocked destination 127.0.0.1 (loopback). "));
    // The name is compared in lower case and without its final dot, so neither spelling gets round
    // the block.
    EXPECT_THAT(call("tw_web_fetch", {{"url", "http://LOCALHOST./"}}), HasSubstr("blocked hostname 'localhost'."));
    EXPECT_THAT(server_.requests(), testing::IsEmpty());
}

TEST_F(WebFetch, ConnectsToTheCheckedAddressPastAnyProxy) {
    const test::FakeServer proxy;
    // An HTTP client that honours this variable would send its requests to the proxy, and so past
    // the address that was checked.
    platform::set_env("http_proxy", proxy.url());
    server_.on("GET /", 200, "direct");
    // The guard reads the first host as 127.0.0.1, which no resolver is asked about.
    for (const char* host : {"user:password@0x7f.1.", "localhost"}) {
        // 0x7f is 127 and a last part of 1 fills the remaining three bytes, which makes 127.0.0.1.
        // The space in the query must not break the request.
        const auto url = fmt::format("http://{}:{}/?q=a b", host, server_.port());
        EXPECT_THAT(call("tw_web_fetch", {{"url", url}}), EndsWith("\ndirect"));
    }
    EXPECT_THAT(proxy.requests(), testing::IsEmpty());
    // The first request came from the address with a user and password, which must not be passed
    // on to the server.
    EXPECT_FALSE(net::find_header(server_.requests().at(0).headers, "Authorization"));
}

}  // namespace
}  // namespace tw::tools
