/*
 * Drives the terminal interface without a terminal, and the requests behind it against a fake
 * server. Key presses go into an App, and the tests read its status, its mode and the screen drawn
 * from it. The two halves meet in plain values: the fetched modules are loaded into the App, Enter
 * on a form gives back a request, run_tool sends it, and show_run puts the answer into the App.
 */
#include "base/text.h"
#include "support/fake_server.h"
#include "terminal_ui/fixtures.h"

namespace tw::terminal_ui {
namespace {

TEST(App, ListsTheToolsThatReadAndStopsAtBothEnds) {
    auto app = app_with_modules(R"([
        {"module_id": "bare", "client_manifest": null},
        {"module_id": "kit-1", "name": "Kit", "client_manifest": {"tools": [
            {"name": "undescribed"}, {"name": "one", "description": ""}, {"name": "two", "description": ""}]}}])");
    // The module without a manifest counts as loaded but adds no tool. The tool without a
    // description is left out, so Kit.one is the first.
    EXPECT_EQ(app.status, "2 modules loaded · press Enter to run");
    press(app, Code::Up);
    EXPECT_EQ(selected_tool(app)->label(), "Kit.one");
    // One step reaches Kit.two, the last tool; the other two must stay there.
    type(app, U"jjj");
    press(app, Code::Enter);
    // The tool has no form_schema at all, which is reported like one that cannot be read, and no
    // form opens.
    EXPECT_EQ(app.status, "form_schema for Kit.two is unparseable");
    EXPECT_EQ(app.mode, Mode::Toolbar);
}

TEST(App, StaysUsableWithoutTools) {
    auto app = app_with_modules("[]");
    EXPECT_THAT(screen(app), HasSubstr("Press q to quit, ? for help.  (No installed modules.)"));
    // Nothing is selected in an empty list, so moving and running both have to cope without a
    // tool.
    press(app, Code::Down);
    press(app, Code::Enter);
    EXPECT_EQ(app.status, "No tool selected");
    type(app, U"a");
    press(app, Code::Enter);
    EXPECT_THAT(screen(app), HasSubstr("Dashboard → Marketplace → Install."));
    press(app, Code::Escape);
    EXPECT_THAT(screen(app), HasSubstr("No tool selected. Install"));
}

TEST(App, SpendsAKeyOnClosingTheHelp) {
    auto app = app_with_modules("[]");
    // The first ? opens the help and q closes it without quitting. The next two open and close it
    // again, the last ? opens it, and a closes it without doing anything else.
    EXPECT_FALSE(std::holds_alternative<Quit>(type(app, U"?q???a")));
    EXPECT_FALSE(app.show_help);
    EXPECT_EQ(app.mode, Mode::Welcome);
    EXPECT_TRUE(std::holds_alternative<Quit>(type(app, U"q")));
}

TEST(App, ScrollsTheOutputWithoutWrappingAround) {
    App app{.mode = Mode::Result};
    press(app, Code::Down, 3);
    // A page is more than the three lines scrolled so far, so the position stops at 0 instead of
    // going below it.
    press(app, Code::PageUp);
    EXPECT_EQ(app.output_scroll, 0);
    // Far more than the position can hold: it stops at 65535, and one step up gives 65534.
    press(app, Code::PageDown, 7000);
    type(app, U"k");
    EXPECT_EQ(app.output_scroll, 65534);
}

TEST(App, UnwrapsOnlyAWholeCodeFence) {
    // The blanks around the fence and the line with the language go, but the indentation inside
    // stays.
    EXPECT_EQ(unwrap_code_fence(" ```json\n {}\n```\n"), " {}");
    // Without a line break the first word is content and not a language.
    EXPECT_EQ(unwrap_code_fence("```one line```"), "one line");
    EXPECT_EQ(unwrap_code_fence("```json\n{}\n"), "```json\n{}");
    // Four backticks cannot be both an opening and a closing fence, which take three each.
    EXPECT_EQ(unwrap_code_fence("````"), "````");
}

TEST(Service, SaysWhyTheModulesDidNotLoad) {
    test::FakeServer server;
    const auto url = server.url() + "/v1/modules/installed";
    const auto error_for = [&](int status, const char* body) {
        server.on("GET /v1/modules/installed", status, body);
        return error_of(fetch_installed_modules({server.url(), "token"}));
    };
    // The address appears twice, once from the message about the fetch and once from the HTTP
    // error inside it.
    EXPECT_EQ(error_for(401, "{}"), fmt::format("GET {0} failed: {0}: status code 401", url));
    EXPECT_THAT(error_for(200, "<html>"), testing::StartsWith(fmt::format("GET {} returned non-JSON: ", url)));
    // The manifest may be null but must be there. The name is the other way round: it may be
    // missing but must not be null.
    EXPECT_EQ(error_for(200, R"({"modules":[{"module_id":"a"}]})"),
              "installed modules: missing field `client_manifest`");
    EXPECT_EQ(error_for(200, R"({"modules":[{"name":null}]})"),
              "installed modules: invalid type: null, expected a string");
}

TEST(Service, ListsAToolWhoseSchemaCannotBeTakenAsUnparseableAndKeepsTheOthers) {
    std::string deep = R"({"type":"string"})";
    // Each round adds two objects, so the schema ends up 1 + 2 * 61 = 123 levels deep, and the
    // answer around it adds six more.
    for (int level = 0; level < 61; ++level) {
        deep = fmt::format(R"({{"type":"object","properties":{{"a":{}}}}})", deep);
    }
    const auto tool = [](std::string_view name, std::string_view schema) {
        return fmt::format(R"({{"name":"{}","description":"Does.","form_schema":{}}})", name, schema);
    };
    // The first three have a schema that cannot be taken: it is nested too deeply, holds a number
    // beyond the range of a double, or holds half of a surrogate pair. In the fourth that half is
    // in the name, so there is nothing to list it by.
    const std::vector<std::string> tools = {
        tool("deep", deep),
        tool("huge", schema_of(R"({"n":{"type":"number","maximum":1e400}})")),
        tool("broken", schema_of(R"({"q":{"type":"string","title":"\udc00"}})")),
        R"({"name":"\ud800","description":"Its name cannot be taken.","form_schema":{}})",
        tool("fine", schema_of(R"({"q":{"type":"string"}})")),
    };
    test::FakeServer server;
    server.on("GET /v1/modules/installed",
              200,
              fmt::format(R"({{"modules":[{{"module_id":"kit-1","name":"Kit","client_manifest":{{"tools":[{}]}}}},
                              {{"module_id":"other","client_manifest":{{"tools":[{}]}}}}]}})",
                          join(tools, ","),
                          tool("also", "{}")));

    App app;
    load_installed_modules(app, fetch_installed_modules({server.url(), "token"}));
    std::vector<std::string> names;
    for (const auto& pair : app.tool_pairs) {
        names.push_back(pair.label());
    }
    // The second module has no name, so its label starts with the dot.
    EXPECT_THAT(names, testing::ElementsAre("Kit.deep", "Kit.huge", "Kit.broken", "Kit.fine", ".also"));
    // The selection starts at the first tool, so three steps down pass the unparseable ones and
    // end on Kit.fine, whose field is then shown.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_THAT(screen(app), HasSubstr("(form_schema unparseable)")) << names[i];
        press(app, Code::Down);
    }
    EXPECT_THAT(screen(app), HasSubstr("q  (text)"));
}

TEST(Service, TakesTheAddressAsWrittenAndSendsTheTokenEvenWhenItIsEmpty) {
    test::FakeServer server;
    // The base address ends in a slash that is not trimmed, hence the two in a row.
    server.on("GET /v1//v1/modules/installed", 200, R"({"modules":[]})");
    EXPECT_TRUE(must(fetch_installed_modules(service_of({.token = "", .nimbra_base = server.url() + "/v1/"}))).empty());
    // An empty token still sends the header, with nothing after the scheme.
    EXPECT_EQ(net::find_header(server.requests().at(0).headers, "Authorization"), "Bearer");
    EXPECT_THAT(error_of(fetch_installed_modules(service_of({.token = "t", .nimbra_base = " " + server.url()}))),
                testing::StartsWith("GET  " + server.url() + "/v1/modules/installed failed: "));
}

TEST(Service, SendsARunToTheModulesEncodedPath) {
    test::FakeServer server;
    // The id covers three cases of encoding: é becomes its two UTF-8 bytes, the space %20 and the
    // slash %2F, so that it stays one segment.
    const auto run = run_tool({server.url(), "secret"}, {"é /x", "go", value_of(R"({"b":1,"a":2})")});
    // No answer is registered, so the run fails, but the request has been recorded by then and can
    // be examined.
    EXPECT_THAT(error_of(run), HasSubstr("/v1/modules/%C3%A9%20%2Fx/run failed: "));

    const auto request = server.requests().at(0);
    // The members are written in the order of their names, whatever order the inputs came in.
    EXPECT_EQ(request.body, R"({"inputs":{"a":2,"b":1},"surface":"tui","tool":"go"})");
    EXPECT_EQ(net::find_header(request.headers, "Authorization"), "Bearer secret");
}

TEST(Service, ShowsEveryFormOfARunsAnswer) {
    // The members that vary, then the output and the status they must lead to. A run id may be a
    // string or an integer, negative or as large as 2^64 - 1, but not a fraction or null.
    const std::array<const char*, 3> cases[] = {
        {R"("outputs":"```\nhi\n```","run_id":"7")", "hi", "go ran in -5 ms (id 7)"},
        {R"("outputs":{"b": [1], "a": null},"run_id":"r-7")", R"({"a":null,"b":[1]})", "go ran in -5 ms (id r-7)"},
        {R"("run_id":"7")", "Error: run response: missing field `outputs`", "Kit.go failed"},
        {R"("outputs":[1,"a"],"run_id":-7)", R"([1,"a"])", "go ran in -5 ms (id -7)"},
        {R"("outputs":null,"run_id":18446744073709551615)", "null", "go ran in -5 ms (id 18446744073709551615)"},
        {R"("outputs":"","run_id":7.5)",
         "Error: run response: invalid type: floating point `7.5`, expected a string or an integer",
         "Kit.go failed"},
        {R"("outputs":"","run_id":null)",
         "Error: run response: invalid type: null, expected a string or an integer",
         "Kit.go failed"},
    };
    test::FakeServer server;
    for (const auto& [members, output, status] : cases) {
        server.on("POST /v1/modules/kit-1/run",
                  200,
                  fmt::format(R"({{"duration_ms":-5,"module_id":"m","tool":"go",{}}})", members));
        auto app = app_with_form("{}");
        // Set to something other than 0, so that the check below shows the new output starting at
        // its top.
        app.output_scroll = 9;
        const auto request = std::get<ToolRunRequest>(press(app, Code::Enter));
        // The status shows the -5 ms that the server reports and not the duration passed here.
        show_run(app, run_tool({server.url(), "token"}, request), Duration(3));
        EXPECT_EQ(app.output, output);
        EXPECT_EQ(app.status, status);
        EXPECT_EQ(app.output_scroll, 0);
    }
}

}  // namespace
}  // namespace tw::terminal_ui
