#include "modules/catalog.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ranges>

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"
#include "modules/paths.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/system.h"

namespace tw::modules {
namespace {

using json::text_at;
using platform::print_error;

struct CatalogEntry {
    std::string id;
    std::string name;
    std::optional<std::string> subtitle;
    std::string version;
    std::string description;
    std::string icon;
    std::string category;
    std::vector<std::string> tags;
    std::string publisher;
    std::optional<std::string> min_tw_version;
    bool installed = false;
    std::optional<std::string> installed_version;

    static constexpr auto kJson = json::record("CatalogEntry",
                                               json::field("id", &CatalogEntry::id),
                                               json::field("name", &CatalogEntry::name),
                                               json::field("subtitle", &CatalogEntry::subtitle),
                                               json::field("version", &CatalogEntry::version),
                                               json::field("description", &CatalogEntry::description),
                                               json::field("icon", &CatalogEntry::icon),
                                               json::field("category", &CatalogEntry::category),
                                               json::field("tags", &CatalogEntry::tags),
                                               json::field("publisher", &CatalogEntry::publisher),
                                               json::field("min_tw_version", &CatalogEntry::min_tw_version),
                                               json::field("installed", &CatalogEntry::installed),
                                               json::field("installed_version", &CatalogEntry::installed_version));
};

std::vector<Path> candidate_files(const Path& resources) {
    constexpr const char* kName = "modules-catalog.json";
    std::vector<Path> files = {resources / kName};
    if (const auto program = platform::current_executable()) {
        files.push_back(program->parent_path() / kName);
        files.push_back(program->parent_path().parent_path() / kName);
    }
    return files;
}

std::optional<Catalog> read_catalog(const Path& file) {
    if (!platform::path_exists(file)) return std::nullopt;
    const auto text = platform::read_text_file(file);
    if (!text) {
        print_error("[tidewell] modules catalog: read failed at {}: {}", display(file), text.error());
        return std::nullopt;
    }
    auto catalog = json::parse<Catalog>(*text);
    if (!catalog) {
        print_error("[tidewell] modules catalog: parse failed at {}: {}", display(file), catalog.error());
        return std::nullopt;
    }
    print_error("[tidewell] modules catalog: loaded {} from {}", catalog->size(), display(file));
    return std::move(*catalog);
}

std::string category_of(const json::Value& element) {
    return text_at(element, {"category"}).value_or("Other");
}

std::optional<CatalogEntry> catalog_entry_from_json(const json::Value& element, const ModuleRegistry& registry) {
    const auto id = text_at(element, {"id"});
    if (!id) return std::nullopt;
    const auto local = registry.get(*id);
    return CatalogEntry{.id = *id,
                        .name = text_at(element, {"name"}).value_or(*id),
                        .subtitle = text_at(element, {"subtitle"}),
                        .version = text_at(element, {"version"}).value_or("0.0.0"),
                        .description = text_at(element, {"description"}).value_or(""),
                        .icon = text_at(element, {"icon"}).value_or("🧩"),
                        .category = category_of(element),
                        .tags = json::texts_at(element, {"tags"}),
                        .publisher = text_at(element, {"publisher"}).value_or("Velmora Cloud"),
                        .min_tw_version = text_at(element, {"minTwVersion"}),
                        .installed = local.has_value(),
                        .installed_version = local ? std::optional(local->manifest.version) : std::nullopt};
}

/// Entries with equal keys keep their order.
template <class Order, class Key>
void sort_by(std::vector<CatalogEntry>& entries, Key key_of) {
    std::multimap<std::string, CatalogEntry, Order> sorted;
    for (const auto& entry : entries) {
        sorted.emplace(std::invoke(key_of, entry), entry);
    }
    std::ranges::copy(std::views::values(sorted), entries.begin());
}

/// The catalog knows neither ratings nor dates, so names and version texts stand in for them.
void sort_entries(std::vector<CatalogEntry>& entries, std::string_view order) {
    if (order == "alphabetical" || order == "top_rated") {
        sort_by<std::less<>>(entries, [](const CatalogEntry& entry) { return utf8::to_lower(entry.name); });
    } else if (order == "recent") {
        sort_by<std::greater<>>(entries, &CatalogEntry::version);
    }
}

}  // namespace

Catalog load_shipped_catalog(const Path& resources) {
    std::vector<std::string> tried;
    for (const auto& file : candidate_files(resources)) {
        if (auto catalog = read_catalog(file)) return std::move(*catalog);
        tried.push_back(display(file));
    }
    print_error("[tidewell] modules catalog: not bundled (looked in {}). Marketplace will be empty.",
                join(tried, ", "));
    return {};
}

json::Value shipped_marketplace_listing(const Catalog& catalog,
                                        const ModuleRegistry& registry,
                                        const std::optional<std::string>& category,
                                        const std::optional<std::string>& sort) {
    const auto wanted = category.value_or("");
    std::vector<CatalogEntry> entries;
    for (const auto& element : catalog) {
        auto entry = catalog_entry_from_json(element, registry);
        if (entry && (wanted.empty() || equals_ignoring_case(entry->category, wanted)))
            entries.push_back(std::move(*entry));
    }
    sort_entries(entries, sort.value_or("alphabetical"));
    return {{"modules", json::to_value(entries)},
            {"source", "bundled"},
            {"message", "Showing bundled catalog — Nimbra marketplace is offline."}};
}

json::Value catalog_category_summary(const Catalog& catalog) {
    std::map<std::string, std::size_t> counts;
    for (const auto& element : catalog) {
        ++counts[category_of(element)];
    }
    auto categories = json::Value::array();
    for (const auto& [name, count] : counts) {
        categories.push_back({{"id", name}, {"slug", name}, {"name", name}, {"count", count}});
    }
    return {{"categories", categories}, {"source", "bundled"}};
}

}  // namespace tw::modules
