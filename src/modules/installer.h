#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "modules/registry.h"

namespace tw::modules {

struct ModuleInstallResult {
    ModuleManifest manifest;
    std::string install_dir;
    std::vector<std::string> verified_files;

    static constexpr auto kJson = json::record("ModuleInstallResult",
                                               json::field("manifest", &ModuleInstallResult::manifest),
                                               json::field("install_dir", &ModuleInstallResult::install_dir),
                                               json::field("verified_files", &ModuleInstallResult::verified_files));
};

/// Adds modules to the user's modules folder and to the registry, and removes them. A module is prepared and verified
/// beside the installed one, which therefore stays whole and callable whatever fails. One operation at a time.
class Installer {
public:
    Installer(Path modules, ModuleRegistry& registry) : modules_(std::move(modules)), registry_(registry) {}

    /// The manifest lies directly in `source`. Links are not copied.
    Result<ModuleInstallResult> install_module_from_dir(const Path& source);

    /// Only over https, or from loopback.
    Result<ModuleInstallResult> install_from_url(const std::string& id,
                                                 const std::string& url,
                                                 const std::stop_token& stop = {});

    /// A gzip-compressed tar archive that holds the module's files, at its top or in one wrapper folder.
    Result<ModuleInstallResult> install_from_bytes(const std::string& id, std::string_view bytes);

    /// A shipped module counts as not installed.
    Result<void> uninstall_module(const std::string& id);

private:
    ModuleInstallResult enrol(const Path& folder, ModuleManifest manifest, std::vector<std::string> verified);

    Path modules_;
    ModuleRegistry& registry_;
};

}  // namespace tw::modules
