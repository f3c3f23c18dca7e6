#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

/// What the cloud service answers about modules and their runs.
namespace tw::terminal_ui {

struct InstalledModule {
    std::string module_id;
    std::string name;
    std::string description;
    json::Value client_manifest;
    std::string installed_at;
    std::optional<std::string> last_used_at;

    static constexpr auto kJson = json::record("InstalledModule",
                                               json::field("module_id", &InstalledModule::module_id),
                                               json::field("name", &InstalledModule::name).or_default(),
                                               json::field("description", &InstalledModule::description).or_default(),
                                               json::field("client_manifest", &InstalledModule::client_manifest),
                                               json::field("installed_at", &InstalledModule::installed_at).or_default(),
                                               json::field("last_used_at", &InstalledModule::last_used_at));
};

struct InstalledModulesResponse {
    std::vector<InstalledModule> modules;

    static constexpr auto kJson =
        json::record("InstalledModulesResponse", json::field("modules", &InstalledModulesResponse::modules));
};

struct InstalledTool {
    std::string name;
    std::string description;
    json::Value form_schema;

    static constexpr auto kJson = json::record("InstalledTool",
                                               json::field("name", &InstalledTool::name),
                                               json::field("description", &InstalledTool::description),
                                               json::field("form_schema", &InstalledTool::form_schema).or_default());
};

/// The cloud's name for one run, which it writes as a string or as an integer.
struct RunId {
    std::string text;
};

}  // namespace tw::terminal_ui

template <>
struct tw::json::Codec<tw::terminal_ui::RunId> {
    static void read(Reader& reader, terminal_ui::RunId& out) {
        out.text = reader.text_or_integer("a string or an integer");
    }
};

namespace tw::terminal_ui {

struct RunResponse {
    json::Value outputs;  ///< Any value: a string is shown as its text, anything else as JSON.
    std::int64_t duration_ms = 0;
    std::string module_id;
    std::string tool;
    RunId run_id;

    static constexpr auto kJson = json::record("RunResponse",
                                               json::field("outputs", &RunResponse::outputs),
                                               json::field("duration_ms", &RunResponse::duration_ms),
                                               json::field("module_id", &RunResponse::module_id),
                                               json::field("tool", &RunResponse::tool),
                                               json::field("run_id", &RunResponse::run_id));
};

/// The text of an answer that lists modules, as a value. A tool, or a tool's `form_schema`, that holds what no value
/// can (nesting past the reader's limit, a number out of range, a lone surrogate) is null in it, so that one tool
/// cannot empty the whole listing: that tool is left out, or listed as one whose schema is unparseable.
Result<json::Value> parse_listing(std::string_view text);

/// The "tools" of the module's manifest, without those that do not read as a tool.
std::vector<InstalledTool> module_tools(const InstalledModule& module);

/// A string as its own text, any other value as compact JSON.
std::string plain_text(const json::Value& value);

}  // namespace tw::terminal_ui
