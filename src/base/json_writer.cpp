#include "base/json_writer.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/text.h"
#include "base/utf8.h"

namespace tw::json {
namespace {

std::string shortest(double value, std::chars_format format) {
    std::array<char, 64> buffer{};
    return {buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format).ptr};
}

/// Whether any byte of `word` is below `limit`, which is at most 0x80; a byte from 0x80 on counts as below.
constexpr bool has_byte_below(std::uint64_t word, std::uint64_t limit) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    return ((word - kOnes * limit) & kHighBits) != 0;
}

constexpr bool has_byte(std::uint64_t word, char byte) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    return has_byte_below(word ^ (kOnes * static_cast<unsigned char>(byte)), 1);
}

}  // namespace

std::size_t plain_prefix(std::string_view text, bool ascii_only) {
    const auto is_plain = [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && c != '"' && c != '\\' && (!ascii_only || byte < 0x80);
    };
    // Eight bytes at once where none of them is even suspect: answers and files run to megabytes.
    std::size_t size = 0;
    while (size < text.size()) {
        if (std::uint64_t word = 0; size + sizeof word <= text.size()) {
            std::memcpy(&word, text.data() + size, sizeof word);
            if (!has_byte_below(word, 0x20) && !has_byte(word, '"') && !has_byte(word, '\\')) {
                size += sizeof word;
                continue;
            }
        }
        if (!is_plain(text[size])) break;
        ++size;
    }
    return size;
}

void Writer::text(std::string_view text) {
    // Most texts are plain ASCII, which needs neither a check of its UTF-8 nor a look at each byte.
    const auto ascii = plain_prefix(text, true);
    if (ascii < text.size() && !utf8::is_valid(text.substr(ascii))) return this->text(utf8::lossy(text));
    constexpr std::string_view kEscaped = "\"\\\b\f\n\r\t";
    constexpr std::string_view kLetters = "\"\\bfnrt";
    out_ += '"';
    while (!text.empty()) {
        const auto plain = plain_prefix(text);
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
