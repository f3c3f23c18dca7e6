/*
 * Compares drawn frames with expected text, box by box, and then draws every view with awkward
 * text at many sizes. States come from real key presses or are set directly on the App, and the
 * frames are read back through screen.
 */
#include "base/text.h"
#include "terminal_ui/fixtures.h"
#include "terminal_ui/text_layout.h"

namespace tw::terminal_ui {
namespace {

/// The rows between header and footer, after a line break so that an expected text can start in column 1.
std::string body(const App& app, int width, int rows) {
    const auto frame = screen(app, width, rows + 6);
    const auto lines = split_lines(frame);
    return '\n' + join(std::span(lines).subspan(3, rows), "\n");
}

TEST(Views, BrowserScrollsToTheSelectionAndDescribesIt) {
    auto app = app_with_form(R"({"a":{"type":"string","title":"Query"},"b":{"type":"integer"}})", R"(["a"])");
    press(app, Code::Escape);
    app.tool_pairs[0].tool.description = "Goes a long way, round and round.";
    // Nine entries go in front, so the tool of the form moves to index 9 and nine Downs reach it.
    // The box has eight rows, so the first two entries scroll out. Each name is cut where a
    // two-column character would need the one column left, which is filled with a blank.
    app.tool_pairs.insert(app.tool_pairs.begin(), 9, {"other", "日本語のモジュール名", {"x"}});
    press(app, Code::Down, 9);
    EXPECT_EQ(body(app, 46, 10), R"(
┌ Installed tools ──┐┌ Tool ─────────────────┐
│  日本語のモジュー ││Kit · go               │
│  日本語のモジュー ││                       │
│  日本語のモジュー ││Goes a long way, round │
│  日本語のモジュー ││and round.             │
│  日本語のモジュー ││                       │
│  日本語のモジュー ││Fields:                │
│  日本語のモジュー ││* Query  (text)        │
│▶ Kit · go         ││b  (number)            │
└───────────────────┘└───────────────────────┘)");
}

TEST(Views, FormShowsEveryKindOfField) {
    auto app = app_with_form(R"({
        "a": {"type": "string", "title": "Query"},
        "b": {"type": "string", "format": "textarea", "default": "x"},
        "c": {"type": "number", "title": "数"},
        "d": {"type": "string", "enum": ["on", "off"]},
        "e": {"type": "boolean"}})",
                             R"(["a"])");
    // Left puts the cursor between "b" and "c". The fields without focus show a default as JSON,
    // here "x" in quotes, or a dash for the blank number.
    type(app, U"abc");
    press(app, Code::Left);
    EXPECT_EQ(body(app, 50, 7), R"(
┌ Kit · go ──────────────────────────────────────┐
│▶ * Query                    [ab▏c]  (text)     │
│    b                        ["x"]  (textarea)  │
│    数                       [—]  (number)      │
│    d                          (select)         │
│    e                        ☐  (boolean)       │
└────────────────────────────────────────────────┘)");
    press(app, Code::Tab, 3);
    // A focused select lists its options ahead of the typed text, with the cursor between them
    // because nothing has been chosen yet by "o" alone.
    type(app, U"o");
    EXPECT_THAT(screen(app), HasSubstr("[on | off▏o]  (select)"));
}

TEST(Views, FormKeepsTheFocusedFieldAndItsCursorInsideTheBox) {
    auto app = app_with_form(R"({"a":{"type":"string"},"b":{"type":"string"},"c":{"type":"string"}})");
    // BackTab wraps to the last of three fields, while the box has two rows, so "a" scrolls out.
    // The value gets 12 columns: two brackets, the ellipsis, the cursor and the last eight
    // characters.
    press(app, Code::BackTab);
    type(app, U"more than there is room for");
    EXPECT_EQ(body(app, 26, 4), R"(
┌ Kit · go ──────────────┐
│    b                   │
│▶   c       […room for▏]│
└────────────────────────┘)");
}

TEST(Views, FormShowsTheEndOfALongListOfOptions) {
    // The list is far wider than the row, so only its end, next to the cursor, is shown.
    std::vector<std::string> options;
    for (int i = 0; i < 100'000; ++i) {
        options.push_back(fmt::format(R"("o{}")", i));
    }
    auto app = app_with_form(fmt::format(R"({{"a":{{"type":"string","enum":[{}]}}}})", join(options, ",")));
    type(app, U"x");
    EXPECT_EQ(body(app, 60, 3), R"(
┌ Kit · go ────────────────────────────────────────────────┐
│▶   a                        […o99997 | o99998 | o99999▏x]│
└──────────────────────────────────────────────────────────┘)");
}

TEST(Views, OutputScrollsByWrappedRows) {
    // Down moves by one wrapped row, here past "gone"; "\r\n" counts as a single break. The inside
    // is 13 columns wide: the tab takes four, and the long word breaks after "unbreakable-"
    // because the one column left cannot hold "日".
    App app{.mode = Mode::Result, .output = "gone\r\n  keeps its indent\n\n\ttab\nunbreakable-日本語-word\nbelow"};
    press(app, Code::Down);
    EXPECT_EQ(body(app, 15, 11), R"(
┌─────────────┐
│ Ran in 0 ms │
└─────────────┘
┌ Output ─────┐
│  keeps its  │
│indent       │
│             │
│    tab      │
│unbreakable- │
│日本語-word  │
└─────────────┘)");
}

TEST(Views, WelcomeShowsTheEndOfALongFailure) {
    App app;
    // The 200 letters alone overflow three rows of 60 columns, so the reason at the end shows only
    // if the text is cut at its front.
    load_installed_modules(app, fail("GET {} failed: refused", std::string(200, 'x')));
    EXPECT_THAT(screen(app, 60, 14), HasSubstr("refused)"));
}

/// Every view, filled with text that tries to command the terminal or to upset the layout.
std::vector<App> hostile_views() {
    // Holds a title-setting sequence, the one-character form of the CSI introducer, a
    // right-to-left override, a byte that is not UTF-8, a combining mark with no base at the start
    // of a line, and two-column characters that can straddle an edge.
    const std::string text = "\x1B]0;日本\a\r\b\x7F\u009B2J\u202E\xFF\n\u0301e\u0301\t🌊🌊🌊🌊🌊🌊🌊🌊🌊🌊🌊🌊";
    auto app = app_with_form("{}");
    app.email = app.status = app.output = text;
    app.tool_pairs = {{text, text, {text, text}}};
    app.form.emplace(std::vector<FormField>{{text, text, kind::Select{{text}}, true, text}, {text, text}});

    std::vector<App> views;
    for (const auto mode : {Mode::Toolbar, Mode::Form, Mode::Result, Mode::AddModule, Mode::Welcome}) {
        app.mode = mode;
        views.push_back(app);
    }
    // The first view is the toolbar, which is drawn once more with the help shown.
    views.push_back(views.front());
    views.back().show_help = true;
    return views;
}

TEST(Views, LetNoControlCharacterThrough) {
    for (const auto& app : hostile_views()) {
        const auto frame = screen(app);
        // The carriage return becomes a blank and the other controls a replacement character each,
        // so what follows them remains as plain text.
        EXPECT_THAT(frame, HasSubstr("�]0;日本� ���2J�"));
        for (const char* control : {"\x1B", "\a", "\r", "\b", "\t", "\x7F", "\u009B", "\u202E"}) {
            EXPECT_THAT(frame, Not(HasSubstr(control)));
        }
    }
}

TEST(Views, FillEveryRowExactlyAtAnySize) {
    for (const auto& app : hostile_views()) {
        // The sizes include zero and boxes too small for their own borders. Wide characters must
        // not leave a row one column short or long.
        for (const int width : {0, 1, 2, 3, 4, 5, 8, 19, 20, 21, 40, 41}) {
            for (const int height : {0, 1, 4, 6, 7, 8, 9, 13}) {
                const auto frame = screen(app, width, height);
                for (const auto row : split_lines(frame)) {
                    // ASSERT ends the test at the first bad row, so a single frame is printed.
                    ASSERT_EQ(columns_of(row), width) << frame;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tw::terminal_ui
