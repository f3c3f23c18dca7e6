// libarchive only reads here. Its own disk writer changes the process's umask and working directory while it works,
// which other threads would notice.

#include "modules/unpack.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "modules/archive_api.h"
#include "modules/paths.h"
#include "platform/entry_info.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/text_locale.h"
#include "platform/windows_syntax.h"

namespace tw::modules {
namespace {

constexpr bool kOnWindows = platform::kSystem == platform::System::Windows;

/// A name as libarchive gives it: on Windows read from the archive's UTF-8 into UTF-16 (`wide`), elsewhere as the
/// archive stores it (`bytes`), which must then be UTF-8 itself.
struct Spelling {
    const char* bytes = nullptr;
    const wchar_t* wide = nullptr;
};

/// Empty for a name that cannot be read as Unicode: one that Windows could not hold, or that Linux would write as bytes
/// that no other program reads as the archive meant them.
std::optional<Path> unicode_name(const Spelling& name) {
    if (kOnWindows) return name.wide != nullptr ? std::optional(Path(name.wide)) : std::nullopt;
    if (name.bytes == nullptr || !utf8::is_valid(name.bytes)) return std::nullopt;
    return to_path(name.bytes);
}

/// Stored bytes as a message shows them, with each one that is not part of UTF-8 as "\xNN".
std::string escaped(std::string_view bytes) {
    std::string shown = "\"";
    while (!bytes.empty()) {
        const auto character = utf8::decode(bytes);
        if (character.valid) {
            const auto quoted = utf8::quoted(bytes.substr(0, character.size));
            shown += std::string_view(quoted).substr(1, quoted.size() - 2);
        } else {
            shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(bytes.front()));
        }
        bytes.remove_prefix(character.size);
    }
    return shown + '"';
}

/// libarchive's warning for a name of an entry, or of the entry that it links to, that it could not convert: it says
/// "Pathname can't be converted from UTF-8 to current locale." and the like.
bool warns_of_a_name(const char* warning) {
    const std::string_view text = warning != nullptr ? warning : "";
    return (text.starts_with("Pathname") || text.starts_with("Linkname")) && contains(text, "can't be converted");
}

/// `name` without its root and its "." steps. Empty for an entry that is skipped.
Result<Path> relative_name(const Path& name) {
    Path relative;
    if (has_parent_step(name)) return relative;
    for (const auto& step : name.relative_path()) {
        if (step.empty() || step == ".") continue;
        if (kOnWindows) TW_CHECK(platform::check_windows_name(to_text(step)));
        relative /= step;
    }
    return relative;
}

/// A link that the system refused to make at `path`, whose parent is canonical.
struct RefusedLink {
    Path path;
    Path target;
};

class Unpacker {
public:
    Unpacker(const ArchiveApi& api, Path root) : api_(api), root_(std::move(root)) {}

    Result<void> unpack(std::string_view bytes) {
        // Every name first, so that an archive with one that this system refuses, or that cannot be read, leaves
        // nothing behind.
        const auto check = [this](const Path& name) -> Result<void> {
            TW_CHECK(relative_name(name));
            TW_CHECK(symbolic_link_target());
            return hard_link_target().map([](const Path&) {});
        };
        TW_CHECK(each_entry(bytes, check));
        TW_CHECK(each_entry(bytes, [this](const Path& name) { return place_entry(name); }));
        return place_refused_links();
    }

private:
    /// Reads the archive from its start, and calls `visit` with the name of each entry, which is `entry_` meanwhile.
    template <typename Visit>
    Result<void> each_entry(std::string_view bytes, const Visit& visit) {
        TW_CHECK(open(bytes));
        for (entry_number_ = 1;; ++entry_number_) {
            const int status = api_.read_next_header(reader_.get(), &entry_);
            if (status == ARCHIVE_EOF) return {};
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return reader_error();
            // Windows' libarchive reads a name that is not UTF-8 in the code page instead, and only warns. Elsewhere
            // the bytes are the archive's, which `unicode_name` checks.
            unreadable_ = kOnWindows && status == ARCHIVE_WARN && warns_of_a_name(api_.error_string(reader_.get()));
            TW_TRY(const auto name, read_name({api_.entry_pathname(entry_), api_.entry_pathname_w(entry_)}));
            TW_CHECK(context(visit(name), display(name)));
        }
    }

    /// Refuses the whole archive for a name that cannot be read as Unicode, and names the entry as well as it can.
    [[nodiscard]] Result<Path> read_name(const Spelling& spelling) const {
        auto name = unreadable_ ? std::nullopt : unicode_name(spelling);
        if (name) return std::move(*name);
        // Only elsewhere are they the archive's own.
        const bool has_bytes = spelling.bytes != nullptr && !kOnWindows;
        const auto stored = has_bytes ? fmt::format(" ({})", escaped(spelling.bytes)) : "";
        return fail("entry {}{}: its name cannot be read as Unicode text", entry_number_, stored);
    }

    /// Empty for an entry that names no other.
    [[nodiscard]] Result<Path> link_target(const Spelling& spelling) const {
        if (spelling.bytes == nullptr && spelling.wide == nullptr) return Path();
        return context(read_name(spelling), "its link");
    }

    [[nodiscard]] Result<Path> symbolic_link_target() const {
        return link_target({api_.entry_symlink(entry_), api_.entry_symlink_w(entry_)});
    }

    [[nodiscard]] Result<Path> hard_link_target() const {
        return link_target({api_.entry_hardlink(entry_), api_.entry_hardlink_w(entry_)});
    }

    Result<void> open(std::string_view bytes) {
        reader_.reset(api_.read_new());
        auto* reader = reader_.get();
        if (reader == nullptr) return fail("out of memory");
        api_.read_support_filter_gzip(reader);
        api_.read_support_format_tar(reader);
        if (kOnWindows) api_.read_set_options(reader, "hdrcharset=UTF-8");
        if (api_.read_open_memory(reader, bytes.data(), bytes.size()) != ARCHIVE_OK) return reader_error();
        if (api_.filter_code(reader, 0) != ARCHIVE_FILTER_GZIP) return fail("not a gzip stream");
        return {};
    }

    Result<void> place_entry(const Path& name) {
        TW_TRY(const auto relative, relative_name(name));
        if (relative.empty()) return {};
        if (api_.entry_filetype(entry_) == AE_IFDIR) {
            TW_TRY(const auto folder, make_folders(relative));
            // A folder that shut its owner out could never be upgraded or uninstalled.
            return platform::set_mode(folder, api_.entry_perm(entry_) | 0700U);
        }
        TW_TRY(const auto parent, make_folders(relative.parent_path()));
        const auto path = parent / relative.filename();
        // Removed rather than overwritten, which would write through a link.
        TW_CHECK(platform::remove_file(path));
        std::erase_if(refused_, [&](const RefusedLink& link) { return link.path == path; });
        if (api_.entry_filetype(entry_) == AE_IFLNK) return place_symbolic_link(path);
        TW_TRY(const auto hard_link, hard_link_target());
        if (api_.entry_filetype(entry_) == AE_IFREG && hard_link.empty()) return place_file(path);
        return place_hard_link(path, hard_link);
    }

    /// Step by step, so that not even a folder is made where a link leads out. Returns the canonical path.
    [[nodiscard]] Result<Path> make_folders(const Path& relative) const {
        auto folder = root_;
        for (const auto& step : relative) {
            const auto next = folder / step;
            if (is_refused(next)) return fail("{} is a link, which this user may not make", display(step));
            if (!platform::entry_info(next)) TW_CHECK(platform::create_folders(next));
            TW_TRY(folder, resolve_inside(next));
            if (!platform::is_folder(folder)) return fail("{} is not a folder", display(step));
        }
        return folder;
    }

    [[nodiscard]] Result<Path> resolve_inside(const Path& path) const {
        TW_TRY(auto resolved, platform::canonical_path(path));
        if (!lies_within(resolved, root_)) return fail("a link leads out of the module's folder");
        return resolved;
    }

    Result<void> place_file(const Path& file) {
        for (la_ssize_t size = 1; size > 0;) {
            size = api_.read_data(reader_.get(), buffer_.data(), buffer_.size());
            if (size < 0) return reader_error();
            TW_CHECK(platform::append_file(file, {buffer_.data(), static_cast<std::size_t>(size)}));
        }
        TW_CHECK(platform::set_modification_time(file, api_.entry_mtime(entry_)));
        return platform::set_mode(file, api_.entry_perm(entry_));
    }

    Result<void> place_symbolic_link(const Path& link) {
        TW_TRY(const auto target, symbolic_link_target());
        if (target.empty()) return fail("a link without a target");
        TW_TRY(const bool made, platform::make_symbolic_link_if_allowed(target, link));
        if (!made) refused_.push_back({link, target});
        return {};
    }

    [[nodiscard]] bool is_refused(const Path& path) const {
        return std::ranges::find(refused_, path, &RefusedLink::path) != refused_.end();
    }

    /// Where the system made no link, a copy of what it leads to, once the whole archive is there: a link may come
    /// before its target, lead to another link, or lead to a folder that holds one, whose copy waits for that one's.
    Result<void> place_refused_links() {
        while (!refused_.empty()) {
            std::optional<std::pair<RefusedLink, Path>> ready;
            for (auto link = refused_.begin(); link != refused_.end(); ++link) {
                TW_TRY(const auto target, context(ready_target(*link), display(relative_to_root(link->path))));
                if (!target) continue;
                ready.emplace(*link, *target);
                refused_.erase(link);
                break;
            }
            if (!ready) {
                const auto& first = refused_.front();
                return fail("{}: a link to {}, which is not in the module, and which this user may not make",
                            display(relative_to_root(first.path)),
                            display(first.target));
            }
            const auto& [link, target] = *ready;
            TW_CHECK(context(copy_in_place(target, link.path), display(relative_to_root(link.path))));
        }
        return {};
    }

    /// The canonical path of what `link` leads to, with the check of every link; empty while it is not there yet, or
    /// is a folder that holds another link still to be placed.
    [[nodiscard]] Result<std::optional<Path>> ready_target(const RefusedLink& link) const {
        const auto resolved = platform::canonical_path(link.path.parent_path() / link.target);
        if (!resolved) return std::nullopt;
        if (!lies_within(*resolved, root_)) return fail("a link leads out of the module's folder");
        if (!platform::is_folder(*resolved)) return resolved;
        // A copy of a folder into itself would never end.
        if (lies_within(link.path, *resolved)) return fail("a link leads to a folder that holds it");
        const auto held = [&](const RefusedLink& other) { return lies_within(other.path, *resolved); };
        if (std::ranges::any_of(refused_, held)) return std::nullopt;
        return resolved;
    }

    static Result<void> copy_in_place(const Path& target, const Path& link) {
        return platform::is_folder(target) ? platform::copy_tree(target, link)
                                           : platform::copy_regular_file(target, link);
    }

    [[nodiscard]] Path relative_to_root(const Path& path) const { return path.lexically_relative(root_); }

    Result<void> place_hard_link(const Path& link, const Path& target) {
        if (target.empty()) return fail("neither a file, a folder nor a link with a target");
        TW_TRY(const auto existing, resolve_inside(root_ / target));
        return platform::make_hard_link(existing, link);
    }

    tl::unexpected<Error> reader_error() {
        const char* text = api_.error_string(reader_.get());
        return fail(text != nullptr ? text : "the archive is damaged");
    }

    const ArchiveApi& api_;
    const Path root_;
    std::vector<RefusedLink> refused_;
    std::unique_ptr<archive, decltype(&archive_read_free)> reader_{nullptr, api_.read_free};
    archive_entry* entry_ = nullptr;
    std::size_t entry_number_ = 0;  ///< Counting from 1, as a message names it.
    bool unreadable_ = false;       ///< Whether libarchive could not convert a name of the entry.
    std::string buffer_ = std::string(std::size_t{1} << 20, '\0');
};

}  // namespace

Result<void> unpack_tar_gz(std::string_view bytes, const Path& folder) {
    static const auto library = load_archive();
    TW_TRY(const auto api, library);
    TW_TRY(auto root, platform::canonical_path(folder));
    // Else libarchive converts the names of some archives into the user's encoding, and of others not.
    const platform::Utf8TextLocale as_utf8;
    return Unpacker(api, std::move(root)).unpack(bytes);
}

}  // namespace tw::modules
