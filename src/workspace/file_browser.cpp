#include "workspace/file_browser.h"

#include <algorithm>
#include <array>
#include <span>
#include <tuple>
#include <utility>

#include "base/encoding.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/entry_info.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/opener.h"
#include "tools/path_guard.h"

namespace tw::workspace {
namespace {

using Kind = platform::FileInfo::Kind;

constexpr std::uint64_t kMiB = std::uint64_t{1024} * 1024;
constexpr std::uint64_t kDefaultPreviewBytes = kMiB;
constexpr std::uint64_t kImageCap = 5 * kMiB;

struct ImageType {
    std::string_view extension;
    std::string_view mime;
};

constexpr std::array kImageTypes{
    ImageType{".png", "image/png"},
    ImageType{".jpg", "image/jpeg"},
    ImageType{".jpeg", "image/jpeg"},
    ImageType{".gif", "image/gif"},
    ImageType{".webp", "image/webp"},
    ImageType{".svg", "image/svg+xml"},
    ImageType{".bmp", "image/bmp"},
    ImageType{".ico", "image/x-icon"},
};

struct VettedFile {
    Path path;
    std::string name;  ///< The whole path, as text.
    std::uint64_t size = 0;

    [[nodiscard]] Result<std::string> read(std::uint64_t limit) const {
        return context(platform::read_file(path, std::min(size, limit)), "cannot read " + name);
    }
};

Result<Path> vetted_path(std::string_view text) {
    TW_TRY(auto path, context(tools::normalize_user_path(text, tools::Quoting::Plain), "path error"));
    TW_CHECK(tools::assert_path_allowed(path, tools::Quoting::Plain));
    return path;
}

Result<VettedFile> vetted_file(std::string_view text) {
    TW_TRY(const auto path, vetted_path(text));
    const auto name = to_text(path);
    TW_TRY(const auto info, context(platform::file_info(path), "cannot stat " + name));
    if (info.kind == Kind::Folder) return fail("{} is a directory", name);
    if (info.kind != Kind::File) return fail("{} is not a regular file", name);
    return VettedFile{path, name, info.size};
}

DirEntry entry_for(const Path& path) {
    DirEntry entry{.name = to_text(path.filename()), .path = to_text(path)};
    if (const auto info = platform::entry_info(path)) {
        entry.kind = info->is_folder ? EntryKind::Dir : EntryKind::File;
        entry.size = info->is_folder ? 0 : info->size;
    }
    return entry;
}

Result<std::string_view> image_mime(const Path& file) {
    const auto extension = file.has_extension() ? ascii_lower(to_text(file.extension())) : ".";
    for (const auto& type : kImageTypes) {
        if (type.extension == extension) return type.mime;
    }
    return fail("unsupported image extension: {}", extension);
}

}  // namespace

std::vector<std::string> list_allowed_roots() {
    std::vector<std::string> roots;
    for (const auto& root : tools::allowed_roots()) {
        if (platform::path_exists(root)) roots.push_back(to_text(root));
    }
    return roots;
}

Result<DirListing> list_dir(std::string_view path,
                            std::optional<std::uint64_t> offset,
                            std::optional<std::uint64_t> limit) {
    TW_TRY(const auto folder, vetted_path(path));
    DirListing listing{.path = to_text(folder)};
    TW_TRY(const auto children, context(platform::list_folder_entries(folder), "cannot read " + listing.path));

    struct Ordered {
        bool other = false;  ///< Not a folder.
        std::string name;    ///< In lower case.
        const Path* path = nullptr;
        std::size_t seen = 0;  ///< Where the system listed it, which orders the same names.
    };
    std::vector<Ordered> ordered;
    ordered.reserve(children.size());
    for (const auto& child : children) {
        ordered.push_back(
            {!child.is_folder, utf8::to_lower(to_text(child.path.filename())), &child.path, ordered.size()});
    }
    std::ranges::sort(ordered, {}, [](const Ordered& entry) { return std::tie(entry.other, entry.name, entry.seen); });

    listing.total = ordered.size();
    listing.offset = std::min(offset.value_or(0), listing.total);
    const auto count = std::min(limit.value_or(listing.total), listing.total - listing.offset);
    for (const auto& entry : std::span(ordered).subspan(listing.offset, count)) {
        listing.entries.push_back(entry_for(*entry.path));
    }
    return listing;
}

Result<FileReadResult> read_preview(std::string_view path, std::optional<std::uint64_t> max_bytes) {
    TW_TRY(const auto file, vetted_file(path));
    const auto limit = max_bytes.value_or(kDefaultPreviewBytes);
    TW_TRY(const auto bytes, file.read(limit));
    return FileReadResult{file.name, utf8::lossy(bytes), file.size, limit < file.size};
}

Result<ImageReadResult> read_image(std::string_view path) {
    TW_TRY(const auto file, vetted_file(path));
    if (file.size > kImageCap) return fail("image too large: {} bytes (cap {} bytes)", file.size, kImageCap);
    TW_TRY(const auto mime, image_mime(file.path));
    TW_TRY(const auto bytes, file.read(kImageCap));
    return ImageReadResult{file.name, std::string(mime), file.size, base64_encode(bytes)};
}

Result<void> open_file_externally(std::string_view path, const platform::OpenFailed& on_failure) {
    TW_TRY(const auto file, vetted_file(path));
    platform::print_error("[tidewell] tw_ui_open_externally: {}", file.name);
    return context(platform::open_externally(file.name, on_failure), "cannot open " + file.name);
}

}  // namespace tw::workspace
