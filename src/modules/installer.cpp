#include "modules/installer.h"

#include <limits>

#include "base/utf8.h"
#include "crypto/random.h"
#include "modules/checksums.h"
#include "modules/error.h"
#include "modules/paths.h"
#include "modules/swap.h"
#include "modules/unpack.h"
#include "net/http_client.h"
#include "platform/entry_info.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::modules {
namespace {

Result<void> check_id(std::string_view id) {
    if (!is_safe_module_id(id)) return manifest_invalid("unsafe module id: {}", id);
    return {};
}

/// The manifest in `folder`, if it is that of module `id` and the module can run here.
Result<ModuleManifest> read_acceptable_manifest(const Path& folder, std::string_view id) {
    TW_TRY(auto manifest, read_module_manifest(folder));
    if (manifest.id != id) return manifest_invalid("manifest id mismatch: expected {}, got {}", id, manifest.id);
    TW_CHECK(check_binary_name(manifest));
    TW_CHECK(check_min_version(manifest));
    return manifest;
}

Result<void> copy_module(const Path& source, const Path& target) {
    TW_TRY(const auto from, platform::canonical_path(source));
    TW_TRY(const auto to, platform::canonical_path(target));
    if (lies_within(to, from)) return fail("{} holds the modules folder itself", display(source));
    return platform::copy_tree(from, to);
}

bool holds_manifest(const Path& folder) {
    return platform::is_file(folder / to_path(kManifestName));
}

/// `folder`, or else its only sub-folder when the manifest lies there.
Path find_manifest_root(const Path& folder) {
    if (holds_manifest(folder)) return folder;
    auto folders = platform::list_folder(folder).value_or(std::vector<Path>());
    std::erase_if(folders, [](const Path& entry) {
        return !platform::entry_info(entry).value_or(platform::EntryInfo()).is_folder;
    });
    return folders.size() == 1 && holds_manifest(folders.front()) ? folders.front() : folder;
}

/// Moves everything in `wrapper` up beside it, and removes it.
Result<void> flatten(const Path& wrapper) {
    // Renamed first, because it may hold an entry of its own name.
    const auto top = wrapper.parent_path();
    const auto emptied = top / to_path(platform::unique_name("__flattened__"));
    TW_CHECK(context(platform::rename_path(wrapper, emptied),
                     "flatten wrapper " + utf8::quoted(display(wrapper.filename()))));
    TW_TRY(const auto entries, context(platform::list_folder(emptied), "read flattened sentinel"));
    for (const auto& entry : entries) {
        const auto lifted = top / entry.filename();
        TW_CHECK(
            context(platform::rename_path(entry, lifted),
                    fmt::format("flatten move {} -> {}", utf8::quoted(display(entry)), utf8::quoted(display(lifted)))));
    }
    std::ignore = platform::remove_tree(emptied);
    return {};
}

/// What a response means for the download.
Result<void> check_response(const net::HttpResult& response, const std::string& url) {
    if (!response) {
        const bool had_begun = response.error().kind == net::HttpError::Kind::Body;
        return fail("{} {}: {}", had_begun ? "read body from" : "fetch", url, response.error().cause);
    }
    if (!response->is_success()) {
        // Not the server's own phrase, which may be missing or say anything.
        const auto reason = net::standard_reason_phrase(response->status);
        return fail("HTTP {} {} from {}", response->status, reason.empty() ? "<unknown status code>" : reason, url);
    }
    return {};
}

Result<void> download(const std::string& url, const Path& file, const std::stop_token& stop) {
    // A file that cannot be written is this machine's failure, not the download's.
    Result<void> written;
    const auto response = net::send({
        .url = url,
        .timeout = std::chrono::hours(1),
        .stop = stop,
        .max_body_size = std::numeric_limits<std::uint32_t>::max(),
        .max_redirects = 10,
        .secure_only = true,
        .on_body =
            [&](std::string_view piece, auto /*total*/) {
                written = platform::append_file(file, piece);
                return written;
            },
    });
    if (!written) return as_io_error(written);
    return as_download_error(check_response(response, url));
}

Result<std::string> fetch_archive(const std::string& url, const Path& file, const std::stop_token& stop) {
    TW_CHECK(as_io_error(platform::append_file(file, "")));
    platform::print_error("[modules] install_from_url: downloading {} -> {}", url, display(file));
    auto bytes = download(url, file, stop).and_then([&] { return as_io_error(platform::read_file(file)); });
    std::ignore = platform::remove_file(file);
    return bytes;
}

}  // namespace

Result<ModuleInstallResult> Installer::install_module_from_dir(const Path& source) {
    if (!platform::is_folder(source)) return manifest_invalid("source dir does not exist: {}", display(source));
    TW_TRY(const auto id, read_module_manifest(source).map(&ModuleManifest::id));
    TW_CHECK(check_id(id));
    remove_leftovers(modules_);
    TW_TRY(const auto prepared, as_io_error(platform::TemporaryFolder::create_at(preparation_folder(modules_, id))));
    TW_CHECK(as_io_error(copy_module(source, prepared.path())));
    // The copy is what counts: it lacks the source's links.
    TW_TRY(auto manifest, read_acceptable_manifest(prepared.path(), id));
    TW_TRY(auto verified, verify_sha256sums(prepared.path()));
    TW_TRY(const auto folder, as_io_error(swap_in(modules_, id, prepared.path())));
    return enrol(folder, std::move(manifest), std::move(verified));
}

Result<ModuleInstallResult> Installer::install_from_url(const std::string& id,
                                                        const std::string& url,
                                                        const std::stop_token& stop) {
    TW_CHECK(check_id(id));
    remove_leftovers(modules_);
    const auto file = staging_folder(modules_) / to_path(fmt::format("{}-{}.tar.gz", id, crypto::random_uuid().text()));
    TW_TRY(const auto bytes, fetch_archive(url, file, stop));
    return install_from_bytes(id, bytes);
}

Result<ModuleInstallResult> Installer::install_from_bytes(const std::string& id, std::string_view bytes) {
    TW_CHECK(check_id(id));
    remove_leftovers(modules_);
    const auto extract = preparation_folder(modules_, id);
    TW_TRY(const auto prepared,
           as_download_error(
               context(platform::TemporaryFolder::create_at(extract), "create extract dir " + display(extract))));
    const auto& top = prepared.path();
    TW_CHECK(as_download_error(context(unpack_tar_gz(bytes, top), "extract tarball into " + display(top))));
    const auto root = find_manifest_root(top);
    TW_TRY(auto verified, verify_sha256sums(root));
    if (root != top) TW_CHECK(as_download_error(flatten(root)));
    TW_TRY(auto manifest, read_acceptable_manifest(top, id));
    TW_TRY(const auto folder, as_download_error(swap_in(modules_, id, top)));
    platform::print_error(
        "[modules] installed {} v{} from bytes ({} files verified)", id, manifest.version, verified.size());
    return enrol(folder, std::move(manifest), std::move(verified));
}

Result<void> Installer::uninstall_module(const std::string& id) {
    TW_CHECK(check_id(id));
    const auto folder = modules_ / to_path(id);
    if (!platform::entry_info(folder)) return not_installed(id);
    remove_leftovers(modules_);
    TW_CHECK(as_io_error(take_out(modules_, id)));
    registry_.remove(id);
    return {};
}

ModuleInstallResult Installer::enrol(const Path& folder, ModuleManifest manifest, std::vector<std::string> verified) {
    registry_.insert({folder, manifest});
    return {std::move(manifest), display(folder), std::move(verified)};
}

}  // namespace tw::modules
