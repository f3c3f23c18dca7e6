#include "terminal_ui/app.h"

#include "base/text.h"

namespace tw::terminal_ui {

const ToolPair* selected_tool(const App& app) {
    return app.selected < app.tool_pairs.size() ? &app.tool_pairs[app.selected] : nullptr;
}

void load_installed_modules(App& app, const Result<std::vector<InstalledModule>>& modules) {
    if (!modules) {
        app.mode = Mode::Welcome;
        app.status = "Could not load installed modules: " + modules.error().text;
        return;
    }

    for (const auto& module : *modules) {
        for (auto& tool : module_tools(module)) {
            app.tool_pairs.push_back({module.module_id, module.name, std::move(tool)});
        }
    }
    if (app.tool_pairs.empty()) {
        app.mode = Mode::Welcome;
        app.status = "No installed modules.";
    } else {
        app.status = fmt::format("{} modules loaded · press Enter to run", modules->size());
    }
}

void show_run(App& app, const Result<RunResponse>& run, Duration elapsed) {
    app.mode = Mode::Result;
    app.output_scroll = 0;
    if (run) {
        app.output = unwrap_code_fence(plain_text(run->outputs));
        app.run_duration_ms = run->duration_ms;
        app.status = fmt::format("{} ran in {} ms (id {})", run->tool, run->duration_ms, run->run_id.text);
    } else {
        app.output = "Error: " + run.error().text;
        app.run_duration_ms = elapsed.count();
        app.status = app.tool_pairs.at(app.selected).label() + " failed";
    }
}

std::string_view unwrap_code_fence(std::string_view text) {
    constexpr std::string_view kFence = "```";
    text = trim(text);
    if (!text.starts_with(kFence)) return text;

    auto inside = text.substr(kFence.size());
    // The rest of the opening line names the language.
    if (const auto line_end = inside.find('\n'); line_end != std::string_view::npos) inside.remove_prefix(line_end + 1);
    if (!inside.ends_with(kFence)) return text;
    inside.remove_suffix(kFence.size());
    return trim_end(inside);
}

}  // namespace tw::terminal_ui
