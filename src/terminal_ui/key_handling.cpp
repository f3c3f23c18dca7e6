#include "terminal_ui/key_handling.h"

#include <algorithm>
#include <limits>

namespace tw::terminal_ui {
namespace {

using Code = Key::Code;

constexpr int kPageLines = 10;

/// -1 for up, 1 for down, else 0.
int vertical_step(Key key) {
    if (key.code == Code::Up || key.character == 'k') return -1;
    if (key.code == Code::Down || key.character == 'j') return 1;
    return 0;
}

void enter_mode(App& app, Mode mode, std::string status) {
    app.mode = mode;
    app.status = std::move(status);
}

void back_to_toolbar(App& app) {
    enter_mode(app, Mode::Toolbar, "Back to toolbar");
}

void open_form(App& app) {
    const auto* pair = selected_tool(app);
    if (!pair) {
        app.status = "No tool selected";
        return;
    }
    auto fields = parse_form_schema(pair->tool.form_schema);
    if (!fields) {
        app.status = fmt::format("form_schema for {} is unparseable", pair->label());
        return;
    }
    app.form.emplace(std::move(*fields));
    enter_mode(app, Mode::Form, "Filling: " + pair->label());
}

Effect submit_form(App& app) {
    auto inputs = app.form->inputs();
    if (!inputs) {
        app.status = "Validation: " + inputs.error().text;
        return {};
    }
    const auto& pair = app.tool_pairs.at(app.selected);
    app.status = fmt::format("Running {}…", pair.label());
    return ToolRunRequest{.module_id = pair.module_id, .tool = pair.tool.name, .inputs = std::move(*inputs)};
}

void handle_toolbar_key(App& app, Key key) {
    const int step = vertical_step(key);
    if (step < 0 && app.selected > 0) --app.selected;
    if (step > 0 && app.selected + 1 < app.tool_pairs.size()) ++app.selected;
    if (key.code == Code::Enter) open_form(app);
    if (key.character == 'a') enter_mode(app, Mode::AddModule, "Marketplace browser lands in v0.2.0 (Week 5)");
}

Effect handle_form_key(App& app, Key key) {
    if (key.code == Code::Enter) return submit_form(app);
    if (key.code == Code::Escape) {
        enter_mode(app, Mode::Toolbar, "Cancelled");
    } else {
        app.form->edit(key);
    }
    return {};
}

void handle_result_key(App& app, Key key) {
    if (key.code == Code::Enter || key.code == Code::Escape) back_to_toolbar(app);

    int step = vertical_step(key);
    if (key.code == Code::PageUp) step = -kPageLines;
    if (key.code == Code::PageDown) step = kPageLines;
    constexpr int kLastLine = std::numeric_limits<std::uint16_t>::max();
    app.output_scroll = static_cast<std::uint16_t>(std::clamp(app.output_scroll + step, 0, kLastLine));
}

}  // namespace

Effect handle_key(App& app, Key key) {
    if (app.show_help) {
        app.show_help = false;
        return {};
    }
    // Before the global keys, because in a form "q" and "?" are text.
    if (app.mode == Mode::Form) return handle_form_key(app, key);
    if (key.character == 'q') return Quit{};

    if (key.character == '?') {
        app.show_help = true;
    } else if (app.mode == Mode::Toolbar || app.mode == Mode::Welcome) {
        handle_toolbar_key(app, key);
    } else if (app.mode == Mode::Result) {
        handle_result_key(app, key);
    } else if (key.code == Code::Escape) {
        back_to_toolbar(app);
    }
    return {};
}

}  // namespace tw::terminal_ui
