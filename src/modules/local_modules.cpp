#include "modules/local_modules.h"

#include "base/product.h"
#include "base/text.h"
#include "modules/paths.h"
#include "modules/sidecar.h"
#include "modules/swap.h"
#include "platform/environment.h"
#include "platform/log.h"

namespace tw::modules {
namespace {

using platform::print_error;

constexpr const char* kFolderName = "modules";

struct ModuleInstalledEvent {
    std::string id;
    std::string name;
    std::string version;
    std::vector<std::string> hooks;

    static constexpr auto kJson = json::record("ModuleInstalledEvent",
                                               json::field("id", &ModuleInstalledEvent::id),
                                               json::field("name", &ModuleInstalledEvent::name),
                                               json::field("version", &ModuleInstalledEvent::version),
                                               json::field("hooks", &ModuleInstalledEvent::hooks));
};

struct ModuleUninstalledEvent {
    std::string id;
    std::vector<std::string> hooks;

    static constexpr auto kJson = json::record("ModuleUninstalledEvent",
                                               json::field("id", &ModuleUninstalledEvent::id),
                                               json::field("hooks", &ModuleUninstalledEvent::hooks));
};

/// `TIDEWELL_MODULES_URL`, when set, takes the place of the modules folder on the maker's site.
std::string mirrored(const std::string& url) {
    const auto origin = fmt::format("{}/downloads/modules/", product::kSiteRoot);
    const auto mirror = platform::non_blank_env("TIDEWELL_MODULES_URL");
    if (!mirror || !url.starts_with(origin)) return url;
    return fmt::format("{}/{}", trim_end(*mirror, "/"), url.substr(origin.size()));
}

}  // namespace

LocalModules::LocalModules(ModuleRegistry& registry, Result<Path> data_dir, EventSink emit, std::stop_token stop)
    : registry_(registry), data_dir_(std::move(data_dir)), emit_(std::move(emit)), stop_(std::move(stop)) {}

void LocalModules::discover(const Path& resources) {
    if (!data_dir_) {
        print_error("[tidewell] cannot resolve app_data_dir: {} — modules disabled", data_dir_.error());
        platform::log_line("setup(): cannot resolve app_data_dir ({}) — modules disabled", data_dir_.error());
        return;
    }
    const std::lock_guard turn(turn_);
    const auto folder = *data_dir_ / kFolderName;
    undo_interrupted_swaps(folder);
    remove_leftovers(folder);
    open_module_registry(registry_, folder);
    print_error("[tidewell] modules: discovered {} from {}", registry_.count(), display(folder));
    discover_bundled_modules(registry_, resources / kFolderName);
    print_error("[tidewell] modules: after bundled discovery, {} total", registry_.count());
}

Result<ModuleInstallResult> LocalModules::install_local(const std::string& source_path) {
    TW_TRY(auto installer, open_installer());
    const std::lock_guard turn(turn_);
    TW_TRY(auto result, context(installer.install_module_from_dir(to_path(source_path)), "install failed"));
    const auto& manifest = result.manifest;
    announce(manifest);
    print_error("[tidewell] module installed: {} v{} ({} hooks activated)",
                manifest.id,
                manifest.version,
                manifest.ui_hooks.size());
    return result;
}

Result<ModuleInstallResult> LocalModules::install_url(const std::string& id, const std::string& url) {
    TW_TRY(auto installer, open_installer());
    const std::lock_guard turn(turn_);
    const auto source = mirrored(url);
    TW_TRY(auto result, context(installer.install_from_url(id, source, stop_), "install from URL failed"));
    const auto& manifest = result.manifest;
    announce(manifest);
    print_error("[tidewell] module installed from URL: {} v{} ({}) ({} hooks activated)",
                id,
                manifest.version,
                source,
                manifest.ui_hooks.size());
    return result;
}

Result<void> LocalModules::uninstall(const std::string& id) {
    TW_TRY(auto installer, open_installer());
    const std::lock_guard turn(turn_);
    const auto hooks = registry_.get(id).value_or(ModuleEntry()).manifest.ui_hooks;
    TW_CHECK(context(installer.uninstall_module(id), "uninstall failed"));
    emit_("tw:module-uninstalled", json::compact(ModuleUninstalledEvent{id, hooks}));
    print_error("[tidewell] module uninstalled: {} ({} hooks dormant)", id, hooks.size());
    return {};
}

Result<json::Value> LocalModules::call(const std::string& command, const json::Value& params) {
    const std::lock_guard turn(turn_);
    return call_module_sidecar(registry_, command, params, stop_);
}

Result<Installer> LocalModules::open_installer() const {
    TW_TRY(const auto data_dir, context(data_dir_, "could not resolve app_data_dir"));
    return Installer(data_dir / kFolderName, registry_);
}

void LocalModules::announce(const ModuleManifest& installed) const {
    emit_("tw:module-installed",
          json::compact(ModuleInstalledEvent{installed.id, installed.name, installed.version, installed.ui_hooks}));
}

}  // namespace tw::modules
