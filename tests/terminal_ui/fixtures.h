/*
 * Builds interface states for the terminal tests and turns frames back into text. Modules enter as
 * JSON, key presses go through handle_key, and screen draws into a canvas of the chosen size, so a
 * test works on an App held in memory.
 */
#pragma once

#include <string>
#include <string_view>

#include "base/utf8.h"
#include "support/results.h"
#include "terminal_ui/key_handling.h"
#include "terminal_ui/views.h"

namespace tw::terminal_ui {

using Code = Key::Code;
using test::error_of;
using test::must;
using testing::HasSubstr;
using testing::Not;

inline json::Value value_of(std::string_view text) {
    return must(json::parse_json_value(text));
}

// Both arguments are pasted in as raw JSON, so a test can also pass a wrong shape, such as "[]"
// for the properties.
inline std::string schema_of(std::string_view properties, std::string_view required = "[]") {
    return fmt::format(R"({{"type":"object","properties":{},"required":{}}})", properties, required);
}

/// The interface after the cloud has listed these modules.
inline App app_with_modules(std::string_view modules) {
    App app{.email = "ann@example.org"};
    load_installed_modules(app, json::parse<std::vector<InstalledModule>>(modules));
    return app;
}

// Gives the effect of the last press alone; with times at 0 it is a default-constructed Effect.
inline Effect press(App& app, Code code, int times = 1) {
    Effect last;
    for (int i = 0; i < times; ++i) {
        last = handle_key(app, {code});
    }
    return last;
}

inline Effect type(App& app, std::u32string_view text) {
    Effect last;
    for (const char32_t character : text) {
        last = handle_key(app, {Code::Character, character});
    }
    return last;
}

/// The interface with the form of the tool "Kit.go" open.
inline App app_with_form(std::string_view properties, std::string_view required = "[]") {
    auto app = app_with_modules(fmt::format(
        R"([{{"module_id":"kit-1","name":"Kit","client_manifest":{{"tools":[
            {{"name":"go","description":"Goes.","form_schema":{}}}]}}}}])",
        schema_of(properties, required)));
    // The one listed tool is already selected, so a single Enter opens its form.
    press(app, Code::Enter);
    return app;
}

/// A frame as text, a line for each row.
inline std::string screen(const App& app, int width = 80, int height = 24) {
    Canvas canvas(width, height);
    draw(canvas, app);
    std::string text;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A cell holds a sequence of characters, so a row can have more code points than
            // columns.
            for (const char32_t character : canvas.at(x, y).characters) {
                utf8::append(text, character);
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace tw::terminal_ui
