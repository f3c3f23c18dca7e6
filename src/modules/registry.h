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

/// A folder of the user's modules whose manifest could not be read. It is named for the id it was installed under.
struct DamagedModule {
    std::string id;
    std::string install_dir;
    std::string error;

    static constexpr auto kJson = json::record("DamagedModule",
                                               json::field("id", &DamagedModule::id),
                                               json::field("install_dir", &DamagedModule::install_dir),
                                               json::field("error", &DamagedModule::error));
};

/// The modules that can be called, by id, and the damaged ones, which cannot. For any thread.
class ModuleRegistry {
public:
    /// Replaces a module of the same id, and a damaged one in the same folder.
    void insert(ModuleEntry entry);
    /// Also a damaged module of this id.
    void remove(const std::string& id);

    /// Until a module is installed in its place, or removed.
    void note_damaged(DamagedModule damaged);
    /// In the order of their ids.
    [[nodiscard]] std::vector<DamagedModule> damaged() const;

    [[nodiscard]] std::optional<ModuleEntry> get(const std::string& id) const;

    /// Of several modules that declare `command`, the one whose id comes first.
    [[nodiscard]] std::optional<ModuleCommand> find_command(std::string_view command) const;

    /// In the order of their ids.
    [[nodiscard]] std::vector<InstalledModuleInfo> list() const;
    [[nodiscard]] std::size_t count() const { return entries_.lock()->size(); }

private:
    Guarded<std::map<std::string, ModuleEntry>> entries_;
    Guarded<std::map<std::string, DamagedModule>> damaged_;
};

/// Registers the modules in the user's `folder`, but not what installs leave beside them. Invalid ones are logged, and
/// noted as damaged, so that the user can install them again or remove them.
void open_module_registry(ModuleRegistry& registry, const Path& folder);

/// Registers the shipped modules in `folder` whose ids are not yet taken.
void discover_bundled_modules(ModuleRegistry& registry, const Path& folder);

}  // namespace tw::modules
