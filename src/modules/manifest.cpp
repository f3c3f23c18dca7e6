#include "modules/manifest.h"

#include <algorithm>

#include "base/product.h"
#include "base/text.h"
#include "base/version.h"
#include "modules/error.h"
#include "modules/paths.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::modules {

Result<ModuleManifest> read_module_manifest(const Path& folder) {
    const auto file = folder / to_path(kManifestName);
    const auto text = platform::read_text_file(file);
    if (!text) return manifest_invalid("could not read {}: {}", display(file), text.error());
    auto manifest = json::parse<ModuleManifest>(*text);
    if (!manifest) return manifest_invalid("JSON parse failed: {}", manifest.error());
    return manifest;
}

Result<void> check_min_version(const ModuleManifest& manifest) {
    const auto current = Version::parse_strictly(product::kVersion);
    const auto required = Version::parse_strictly(manifest.min_tw_version);
    if (!current || !required) {
        platform::print_error("[modules] version check: could not parse current={} required={} — allowing install",
                              product::kVersion,
                              manifest.min_tw_version);
        return {};
    }
    // Between equals, a version that names a build ranks above one that names none.
    const bool wants_a_build = contains(manifest.min_tw_version, "+") && !contains(product::kVersion, "+");
    if (*current > *required || (*current == *required && !wants_a_build)) return {};
    return version_too_old(manifest.id, manifest.version, manifest.min_tw_version);
}

Result<void> check_binary_name(const ModuleManifest& manifest) {
    if (is_plain_name(manifest.binary.name)) return {};
    return manifest_invalid("binary name is not a plain file name: {}", manifest.binary.name);
}

bool is_safe_module_id(std::string_view id) {
    constexpr std::size_t kLongest = 64;
    const auto is_allowed = [](char c) { return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '_' || c == '-'; };
    return !id.empty() && id.size() <= kLongest && std::ranges::all_of(id, is_allowed);
}

}  // namespace tw::modules
