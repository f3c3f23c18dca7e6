#include "terminal_ui/records.h"

namespace tw::terminal_ui {

std::vector<InstalledTool> module_tools(const InstalledModule& module) {
    const auto* listed = json::find(module.client_manifest, {"tools"});
    if (!listed || !listed->is_array()) return {};

    std::vector<InstalledTool> tools;
    for (const auto& element : *listed) {
        if (auto tool = json::from_value<InstalledTool>(element)) tools.push_back(std::move(*tool));
    }
    return tools;
}

std::string plain_text(const json::Value& value) {
    return value.is_string() ? value.get<std::string>() : json::compact(value);
}

}  // namespace tw::terminal_ui
