#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time.h"
#include "terminal_ui/form.h"
#include "terminal_ui/records.h"

/// The state of the interface. It knows neither the terminal nor the network.
namespace tw::terminal_ui {

enum class Mode { Toolbar, Form, Result, AddModule, Welcome };

/// A tool, with the module that it belongs to.
struct ToolPair {
    std::string module_id;
    std::string module_name;
    InstalledTool tool;

    /// "Module.tool", for status texts.
    [[nodiscard]] std::string label() const { return module_name + '.' + tool.name; }
};

struct App {
    std::string email;
    Mode mode = Mode::Toolbar;
    bool show_help = false;
    std::string status = "Loading installed modules…";

    std::vector<ToolPair> tool_pairs;
    std::size_t selected = 0;

    /// The form of the selected tool. Always present in `Mode::Form`.
    std::optional<Form> form;

    std::string output;
    std::int64_t run_duration_ms = 0;
    std::uint16_t output_scroll = 0;
};

/// Null when there are no tools.
const ToolPair* selected_tool(const App& app);

/// Lists the tools, or shows the welcome screen with the reason why there are none.
void load_installed_modules(App& app, const Result<std::vector<InstalledModule>>& modules);

/// Shows how the run of the selected tool ended. `elapsed` stands in for the duration of one that failed.
void show_run(App& app, const Result<RunResponse>& run, Duration elapsed);

/// `text` trimmed, and without the Markdown code fence around it, if there is a whole one.
std::string_view unwrap_code_fence(std::string_view text);

}  // namespace tw::terminal_ui
