#include "tools/escape.h"

#include <fmt/core.h>

#include <cstdint>

#include "base/text.h"
#include "base/utf8.h"

namespace tw::tools {
namespace {

void append_escaped(std::string& out, char32_t code_point) {
    constexpr std::u32string_view kSpecial(U"\\\"\t\n\r\0", 6);
    constexpr std::string_view kLetters = "\\\"tnr0";
    if (const auto index = kSpecial.find(code_point); index != std::u32string_view::npos) {
        out += {'\\', kLetters[index]};
    } else if (utf8::is_printable_alone(code_point)) {
        utf8::append(out, code_point);
    } else {
        out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(code_point));
    }
}

}  // namespace

std::string escaped_text(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const auto character = utf8::decode(text);
        append_escaped(out, character.code_point);
        text.remove_prefix(character.size);
    }
    return out + '"';
}

std::string escaped_path(const Path& path) {
    return replace_all(escaped_text(to_text(path)), "'", "\\'");
}

}  // namespace tw::tools
