#include "base/json_writer.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <bit>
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

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

/// The high bit of each byte of `word` that is suspect: a control character, a quotation mark, a backslash, a byte
/// from 0x80 on, and some that a borrow from those reaches. Only the bytes of a word without any are surely plain.
constexpr std::uint64_t suspects(std::uint64_t word) {
    const auto zeros = [](std::uint64_t bytes) { return bytes - kOnes; };
    return ((word - kOnes * 0x20) | zeros(word ^ (kOnes * '"')) | zeros(word ^ (kOnes * '\\'))) & kHighBits;
}

}  // namespace

std::size_t plain_prefix(std::string_view text, bool ascii_only) {
    const auto is_plain = [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && c != '"' && c != '\\' && (!ascii_only || byte < 0x80);
    };
    const auto word_at = [&](std::size_t offset) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + offset, sizeof word);
        return word;
    };
    // Sixteen bytes at once, else eight, where none of them is even suspect: answers and files run to megabytes.
    std::size_t size = 0;
    while (size + 16 <= text.size() && (suspects(word_at(size)) | suspects(word_at(size + 8))) == 0) {
        size += 16;
    }
    while (size < text.size()) {
        if (size + 8 <= text.size()) {
            const auto suspect = suspects(word_at(size));
            if (suspect == 0) {
                size += 8;
                continue;
            }
            // No borrow reaches the lowest byte that is suspect, which most strings hold in their last word: their
            // closing quotation mark.
            if constexpr (std::endian::native == std::endian::little) size += std::countr_zero(suspect) / 8;
        }
        if (!is_plain(text[size])) break;
        ++size;
    }
    return size;
}

void Writer::text(std::string_view text) {
    // Most texts are plain ASCII, which needs neither a check of its UTF-8 nor a look at each byte.
    const auto ascii = plain_prefix(text, true);
    if (ascii == text.size()) {
        out_.append(1, '"').append(text).append(1, '"');
        return;
    }
    if (!utf8::is_valid(text.substr(ascii))) return this->text(utf8::lossy(text));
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
