#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "platform/path.h"

namespace tw::modules {

inline constexpr std::string_view kManifestName = "installer.json";

struct BinarySpec {
    std::string name;  ///< Of a file in the module's "bin" folder.
    std::string type = "sidecar";

    static constexpr auto kJson = json::record(
        "BinarySpec", json::field("name", &BinarySpec::name), json::field("type", &BinarySpec::type).or_default());
};

struct CommandSpec {
    std::string command;  ///< What the web UI asks for.
    std::string action;   ///< What the module's program is told.
    std::string description;

    static constexpr auto kJson = json::record("CommandSpec",
                                               json::field("command", &CommandSpec::command),
                                               json::field("action", &CommandSpec::action),
                                               json::field("description", &CommandSpec::description).or_default());
};

/// Only declared: the module fetches its assets itself.
struct AssetSpec {
    std::string name;
    std::string kind;
    std::optional<std::string> download_url;
    std::optional<std::uint64_t> size_bytes;
    std::optional<std::string> sha256;

    static constexpr auto kJson = json::record("AssetSpec",
                                               json::field("name", &AssetSpec::name),
                                               json::field("kind", &AssetSpec::kind),
                                               json::field("downloadUrl", &AssetSpec::download_url),
                                               json::field("sizeBytes", &AssetSpec::size_bytes),
                                               json::field("sha256", &AssetSpec::sha256));
};

struct ModuleManifest {
    std::string id;
    std::string name;
    std::optional<std::string> subtitle;
    std::string version;
    std::string min_tw_version;
    std::string description;
    BinarySpec binary;
    std::vector<CommandSpec> commands;
    std::vector<std::string> ui_hooks;
    std::vector<AssetSpec> assets;
    std::optional<std::string> author;
    std::optional<std::string> homepage;
    std::optional<std::string> publisher_icon;

    static constexpr auto kJson = json::record("ModuleManifest",
                                               json::field("id", &ModuleManifest::id),
                                               json::field("name", &ModuleManifest::name),
                                               json::field("subtitle", &ModuleManifest::subtitle),
                                               json::field("version", &ModuleManifest::version),
                                               json::field("minTwVersion", &ModuleManifest::min_tw_version),
                                               json::field("description", &ModuleManifest::description).or_default(),
                                               json::field("binary", &ModuleManifest::binary),
                                               json::field("commands", &ModuleManifest::commands).or_default(),
                                               json::field("uiHooks", &ModuleManifest::ui_hooks).or_default(),
                                               json::field("assets", &ModuleManifest::assets).or_default(),
                                               json::field("author", &ModuleManifest::author),
                                               json::field("homepage", &ModuleManifest::homepage),
                                               json::field("publisherIcon", &ModuleManifest::publisher_icon));
};

/// Reads "installer.json" in `folder`. Its texts are not checked.
Result<ModuleManifest> read_module_manifest(const Path& folder);

/// Fails when the module needs a newer Tidewell. A requirement that is no semantic version is logged and lets it pass.
Result<void> check_min_version(const ModuleManifest& manifest);

/// Fails unless the module's program is named by one plain file name.
Result<void> check_binary_name(const ModuleManifest& manifest);

/// 1 to 64 lower-case letters, digits, "_" and "-": always usable as a folder's name.
bool is_safe_module_id(std::string_view id);

}  // namespace tw::modules
