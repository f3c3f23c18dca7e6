#pragma once

#include <functional>
#include <mutex>
#include <stop_token>
#include <string>

#include "base/json.h"
#include "modules/installer.h"
#include "modules/registry.h"

namespace tw::modules {

/// The modules on this machine, as the commands see them. Installs, uninstalls and calls take turns, so that a module
/// is never replaced under its running program.
class LocalModules {
public:
    using EventSink = std::function<void(const std::string& event, const std::string& payload_json)>;

    /// `stop` ends a download or a module's program.
    LocalModules(ModuleRegistry& registry, Result<Path> data_dir, EventSink emit, std::stop_token stop);

    /// The start-up step: registers the user's modules, then those that ship in `resources`.
    void discover(const Path& resources);

    // These announce their success as "tw:module-installed" or "tw:module-uninstalled".
    Result<ModuleInstallResult> install_local(const std::string& source_path);
    Result<ModuleInstallResult> install_url(const std::string& id, const std::string& url);
    Result<void> uninstall(const std::string& id);

    Result<json::Value> call(const std::string& command, const json::Value& params);

private:
    [[nodiscard]] Result<Installer> open_installer() const;
    void announce(const ModuleManifest& installed) const;

    ModuleRegistry& registry_;
    const Result<Path> data_dir_;
    const EventSink emit_;
    const std::stop_token stop_;
    std::mutex turn_;
};

}  // namespace tw::modules
