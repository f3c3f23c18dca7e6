#include "base/json_writer.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "base/text.h"
#include "base/utf8.h"

namespace tw::json {
namespace {

std::string shortest(double value, std::chars_format format) {
    std::array<char, 64> buffer{};
    return {buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format).ptr};
}

}  // namespace

void Writer::text(std::string_view text) {
    if (!utf8::is_valid(text)) return this->text(utf8::lossy(text));
    constexpr std::string_view kEscaped = "\"\\\b\f\n\r\t";
    constexpr std::string_view kLetters = "\"\\bfnrt";
    const auto is_plain = [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\'; };
    out_ += '"';
    while (!text.empty()) {
        // Whole runs at once: answers of several megabytes are mostly plain text.
        const auto plain = static_cast<std::size_t>(std::ranges::find_if_not(text, is_plain) - text.begin());
        out_.append(text.substr(0, plain));
        text.remove_prefix(plain);
        if (text.empty()) break;
        const char c = text.front();
        text.remove_prefix(1);
        if (const auto index = kEscaped.find(c); index != std::string_view::npos) {
            out_ += {'\\', kLetters[index]};
        } else {
            out_ += fmt::format("\\u{:04x}", static_cast<int>(c));
        }
    }
    out_ += '"';
}

void Writer::floating(double value) {
    if (!std::isfinite(value)) return raw("null");
    if (const double size = std::abs(value); size == 0 || (size >= 1e-5 && size < 1e16)) {
        const auto plain = shortest(value, std::chars_format::fixed);
        return raw(contains(plain, ".") ? plain : plain + ".0");
    }
    const auto scientific = shortest(value, std::chars_format::scientific);
    raw(replace_all(replace_all(scientific, "e+", "e"), "e-0", "e-"));
}

void Writer::open(char bracket) {
    out_ += bracket;
    ++depth_;
    is_empty_ = true;
}

void Writer::close(char bracket) {
    --depth_;
    if (!is_empty_) new_line();
    out_ += bracket;
    is_empty_ = false;
}

void Writer::element() {
    if (!is_empty_) out_ += ',';
    is_empty_ = false;
    new_line();
}

void Writer::key(std::string_view key) {
    element();
    text(key);
    raw(layout_ == Layout::Pretty ? ": " : ":");
}

void Writer::new_line() {
    if (layout_ == Layout::Pretty) out_.append("\n").append(2 * depth_, ' ');
}

}  // namespace tw::json
