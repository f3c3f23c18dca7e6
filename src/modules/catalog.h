#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "modules/registry.h"

/// The catalog that ships with Tidewell, for when the cloud's marketplace cannot answer.
namespace tw::modules {

using Catalog = std::vector<json::Value>;

/// Reads "modules-catalog.json" afresh: from `resources`, the program's folder or the folder above that, whichever
/// first holds a JSON array. Empty, with a log line, when none does.
Catalog load_shipped_catalog(const Path& resources);

/// The catalog in the form of a marketplace listing, with the modules of `registry` marked as installed.
json::Value shipped_marketplace_listing(const Catalog& catalog,
                                        const ModuleRegistry& registry,
                                        const std::optional<std::string>& category,
                                        const std::optional<std::string>& sort);

/// The catalog's categories, each with the number of its modules.
json::Value catalog_category_summary(const Catalog& catalog);

}  // namespace tw::modules
