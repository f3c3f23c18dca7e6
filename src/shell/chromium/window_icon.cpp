/*
 * Picks the window's icon from a list of files by their first bytes, not by their names.
 */
#include "shell/chromium/window_icon.h"

#include <array>

#include "platform/files.h"

namespace tw::shell::chromium {
namespace {

struct ImageKind {
    std::string_view signature;
    std::string_view content_type;
};

// The lengths are given because a view made from the bare literal would end at its first NUL; the
// second signature would then be empty and match any file.
constexpr std::array kImageKinds{
    ImageKind{std::string_view("\x89PNG\r\n\x1a\n", 8), "image/png"},
    ImageKind{std::string_view("\0\0\1\0", 4), "image/x-icon"},
};

/// Larger than any icon.
constexpr std::size_t kIconLimit = 4 * 1024 * 1024;

}  // namespace

std::optional<WindowIcon> first_icon(std::span<const Path> candidates) {
    for (const auto& file : candidates) {
        auto bytes = platform::read_file(file, kIconLimit);
        // An unreadable candidate is passed over, and the next one is tried.
        if (!bytes) continue;
        for (const auto& [signature, content_type] : kImageKinds) {
            if (bytes->starts_with(signature)) return WindowIcon{content_type, std::move(*bytes)};
        }
    }
    return std::nullopt;
}

}  // namespace tw::shell::chromium
