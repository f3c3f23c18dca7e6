#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/guarded.h"
#include "modules/manifest.h"

namespace tw::modules {

struct ModuleEntry {
    Path install_dir;
    ModuleManifest manifest;
};

struct ModuleCommand {
    ModuleEntry module;
    std::string action;
};

struct InstalledModuleInfo {
    std::string id;
    std::string name;
    std::optional<std::string> subtitle;
    std::string version;
    std::string description;
    bool installed = true;
    std::string install_dir;
    std::vector<CommandSpec> commands;
    std::vector<std::string> ui_hooks;
    std::optional<std::string> author;
    std::optional<std::string> publisher_icon;

    using Info = InstalledModuleInfo;
    static constexpr auto kJson = json::record("InstalledModuleInfo",
                                               json::field("id", &Info::id),
                                               json::field("name", &Info::name),
                                               json::field("subtitle", &Info::subtitle),
                                               json::field("version", &Info::version),
                                               json::field("description", &Info::description),
                                               json::field("installed", &Info::installed),
                                               json::field("install_dir", &Info::install_dir),
                                               json::field("commands", &Info::commands),
                                               json::field("ui_hooks", &Info::ui_hooks),
                                               json::field("author", &Info::author),
                                               json::field("publisher_icon", &Info::publisher_icon));
};

/// The modules that can be called, by id. For any thread.
class ModuleRegistry {
public:
    /// Replaces a module of the same id.
    void insert(ModuleEntry entry);
    void remove(const std::string& id);

    [[nodiscard]] std::optional<ModuleEntry> get(const std::string& id) const;

    /// Of several modules that declare `command`, the one whose id comes first.
    [[nodiscard]] std::optional<ModuleCommand> find_command(std::string_view command) const;

    /// In the order of their ids.
    [[nodiscard]] std::vector<InstalledModuleInfo> list() const;
    [[nodiscard]] std::size_t count() const { return entries_.lock()->size(); }

private:
    Guarded<std::map<std::string, ModuleEntry>> entries_;
};

/// Registers the modules in the user's `folder`, but not what installs leave beside them. Invalid ones are logged.
void open_module_registry(ModuleRegistry& registry, const Path& folder);

/// Registers the shipped modules in `folder` whose ids are not yet taken.
void discover_bundled_modules(ModuleRegistry& registry, const Path& folder);

}  // namespace tw::modules
