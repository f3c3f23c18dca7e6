#include "tools/escape.h"

#include "base/text.h"
#include "base/utf8.h"

namespace tw::tools {

std::string escaped_path(const Path& path) {
    return replace_all(utf8::quoted(to_text(path)), "'", "\\'");
}

std::string escaped(std::string_view text) {
    const auto quoted = utf8::quoted(text);
    return quoted.substr(1, quoted.size() - 2);
}

std::string shown_input(std::string_view text, std::size_t most_bytes) {
    const auto kept = utf8::first_bytes(text, most_bytes);
    return escaped(kept) + (kept.size() < text.size() ? "…" : "");
}

}  // namespace tw::tools
