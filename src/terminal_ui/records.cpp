#include "terminal_ui/records.h"

void tw::json::Codec<tw::terminal_ui::RunId>::read(Reader& reader, terminal_ui::RunId& out) {
    Value value;
    Codec<Value>::read(reader, value);
    if (value.is_number_integer()) {
        out.text = compact(value);
        return;
    }
    auto text = from_value<std::string>(value);
    if (!text) reader.refuse(text.error().text + " or an integer");
    out.text = std::move(*text);
}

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
