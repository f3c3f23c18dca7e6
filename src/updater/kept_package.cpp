#include "updater/kept_package.h"

#include <algorithm>

#include "base/text.h"
#include "platform/files.h"

namespace tw::updater {
namespace {

/// The start of every Debian package: an archive whose first member is "debian-binary".
constexpr std::string_view kDebianMark = "!<arch>\ndebian-binary";

/// In single quotes, which a shell takes as they are, but for a single quote itself.
std::string shell_quoted(std::string_view text) {
    return "'" + replace_all(text, "'", R"('\'')") + "'";
}

bool is_file_name_safe(std::string_view version) {
    const auto is_allowed = [](char c) {
        return is_ascii_alphanumeric(c) || std::string_view(".+~-").find(c) != std::string_view::npos;
    };
    return !version.empty() && std::ranges::all_of(version, is_allowed);
}

}  // namespace

Result<KeptPackage> keep_debian_package(std::string_view package, std::string_view version, const Path& folder) {
    // The signed bytes say what kind of file they are; their address, which is not signed, has no say.
    if (!package.starts_with(kDebianMark)) return fail("the update is not a Debian package");
    if (!is_file_name_safe(version)) return fail("the update's version cannot name a file: {}", version);
    if (folder.empty()) return fail("there is no folder to keep the update in");

    constexpr auto kCannotSave = "cannot save the package";
    TW_CHECK(context(platform::create_folders(folder, platform::Access::OwnerOnly), kCannotSave));
    const auto file = folder / to_path(fmt::format("tidewell_{}_amd64.deb", version));
    TW_CHECK(context(platform::replace_file(file, package), kCannotSave));
    return KeptPackage{to_text(file), "sudo apt install " + shell_quoted(to_text(file))};
}

}  // namespace tw::updater
