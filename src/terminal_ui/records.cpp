#include "terminal_ui/records.h"

#include "base/json.h"

namespace tw::terminal_ui {
namespace {

/// Where in a listing a value lies, as far as reading it goes.
enum class Place { Listing, Modules, Module, Manifest, Tools, Tool, Schema, Elsewhere };

Place member_place(Place place, std::string_view key) {
    if (place == Place::Listing && key == "modules") return Place::Modules;
    if (place == Place::Module && key == "client_manifest") return Place::Manifest;
    if (place == Place::Manifest && key == "tools") return Place::Tools;
    if (place == Place::Tool && key == "form_schema") return Place::Schema;
    return Place::Elsewhere;
}

Place element_place(Place place) {
    if (place == Place::Modules) return Place::Module;
    return place == Place::Tools ? Place::Tool : Place::Elsewhere;
}

void read_at(json::Reader& reader, json::Value& out, Place place);

void read_inside(json::Reader& reader, json::Value& out, Place place) {
    switch (reader.peek()) {
        case json::Reader::Kind::Array:
            out = json::Value::array();
            reader.elements([&] { read_at(reader, out.emplace_back(), element_place(place)); });
            break;
        case json::Reader::Kind::Object: {
            out = json::Value::object();
            json::Value* member = nullptr;
            Place inner = Place::Elsewhere;
            reader.members(
                [&](const std::string& key) {
                    member = &out[key];
                    inner = member_place(place, key);
                },
                [&] { read_at(reader, *member, inner); });
            break;
        }
        default:
            json::Codec<json::Value>::read(reader, out);
    }
}

void read_at(json::Reader& reader, json::Value& out, Place place) {
    if (place == Place::Elsewhere) return json::Codec<json::Value>::read(reader, out);
    if (place != Place::Tool && place != Place::Schema) return read_inside(reader, out, place);
    if (!reader.read_if_takeable([&] { read_inside(reader, out, place); })) out = nullptr;
}

struct Listing {
    json::Value value;
};

}  // namespace
}  // namespace tw::terminal_ui

template <>
struct tw::json::Codec<tw::terminal_ui::Listing> {
    static void read(Reader& reader, terminal_ui::Listing& out) {
        terminal_ui::read_at(reader, out.value, terminal_ui::Place::Listing);
    }
};

namespace tw::terminal_ui {

Result<json::Value> parse_listing(std::string_view text) {
    TW_TRY(auto listing, json::parse<Listing>(text));
    return std::move(listing.value);
}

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
