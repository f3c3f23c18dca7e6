#include "gateway/plugin.h"

#include <array>
#include <vector>

#include "crypto/hash.h"
#include "gateway/document.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace tw::gateway {
namespace {

using platform::Access;

constexpr std::string_view kManifest = "vavorodo.plugin.json";

struct PluginFile {
    std::string_view name;
    Access access = Access::Usual;
};

constexpr auto kPluginFiles = std::to_array<PluginFile>({
    {kManifest},
    {"index.js"},
    {"package.json"},
    {"test_plugin.js"},
    {"test_ssrf.js"},
    {"ssrf.js"},
    {"tidewell-tools.exe", Access::Executable},
    {"tidewell-tools", Access::Executable},
});

struct ShippedFile : PluginFile {
    std::string content;
};

Result<std::vector<ShippedFile>> read_shipped(const Path& source) {
    std::vector<ShippedFile> shipped;
    for (const PluginFile& file : kPluginFiles) {
        const Path path = source / to_path(file.name);
        if (!platform::is_file(path)) continue;
        TW_TRY(auto content, platform::read_file(path));
        shipped.push_back({file, std::move(content)});
    }
    return shipped;
}

/// Describes the shipped files, not the installed ones, whose manifest may have been patched.
std::string marker_text(const std::vector<ShippedFile>& shipped) {
    std::string text;
    for (const auto& file : shipped)
        text += fmt::format("{} {}\n", file.name, crypto::sha256_hex(file.content));
    return text;
}

/// Gives a manifest that has no configuration schema one that allows everything.
Result<void> patch_manifest(const Path& file) {
    if (!platform::is_file(file)) return {};
    TW_TRY(const auto text, platform::read_file(file));
    TW_TRY(auto manifest, context(json::parse_json_value(text), "parse manifest"));
    const bool takes_members = manifest.is_object() || manifest.is_null();
    if (!takes_members || manifest.contains("configSchema")) return {};

    manifest["configSchema"] = {{"additionalProperties", true}, {"properties", Json::object()}, {"type", "object"}};
    return platform::replace_file(file, json::pretty(manifest));
}

}  // namespace

Result<PluginInstallOutcome> install_gateway_plugin(const Path& resources) {
    const Path source = resources / "nimbra-plugin";
    if (!platform::is_folder(source)) return PluginInstallOutcome::SourceMissing;
    const Path destination = platform::gateway_extensions_dir() / to_path(kProviderId);
    const Path marker = destination / ".tidewell-installed-sha256";

    TW_TRY(const auto shipped, read_shipped(source));
    const auto expected = marker_text(shipped);
    if (platform::read_file(marker) == expected) return PluginInstallOutcome::NoChange;

    for (const auto& file : shipped) {
        TW_CHECK(platform::replace_file(destination / to_path(file.name), file.content, file.access));
    }
    TW_CHECK(patch_manifest(destination / to_path(kManifest)));
    // Last, so that an installation that broke off is repeated at the next start.
    TW_CHECK(platform::replace_file(marker, expected));
    return PluginInstallOutcome::InstalledFresh;
}

}  // namespace tw::gateway
