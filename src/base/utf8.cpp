/*
 * Reads, repairs, measures, cuts and escapes UTF-8 text that may hold invalid bytes. Nearly
 * everything rests on `decode`, which takes one character off the front and reports how many bytes
 * it used. That size is at least 1 even for invalid input, so the loops that remove it always come
 * to an end. `decode` needs a non-empty text, which is why each loop tests for that first. Runs of
 * ASCII are skipped in bulk where only validity or a count is wanted.
 */
#include "base/utf8.h"

#include <fmt/core.h>
#include <utf8proc.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "base/text.h"

namespace tw::utf8 {
namespace {

// Continuation bytes have the form 10xxxxxx; the mask keeps the top two bits.
bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

/// How many bytes one U+FFFD stands for: a lead byte together with the part of its sequence that did arrive.
std::size_t invalid_size(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    // Below 0xE0 there are only stray continuation bytes and leads of two-byte sequences, which
    // have no valid partial form beyond the lead itself. Above 0xF4 nothing can begin a character.
    if (lead < 0xE0 || lead > 0xF4 || text.size() < 2 || !is_continuation(text[1])) return 1;
    const auto second = static_cast<unsigned char>(text[1]);
    // These second bytes would spell a character in more bytes than it needs: below U+0800 after
    // 0xE0, below U+10000 after 0xF0.
    const bool overlong = (lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90);
    // After 0xED they would give a surrogate, after 0xF4 something beyond U+10FFFF.
    const bool no_character = (lead == 0xED && second > 0x9F) || (lead == 0xF4 && second > 0x8F);
    // The second byte cannot belong to this lead, so it is judged again on its own: ED A0 80
    // yields three replacements.
    if (overlong || no_character) return 1;
    // E2 82 followed by "A" gives 2, so that the "A" survives; F0 9F 98 followed by "A" gives 3.
    return lead >= 0xF0 && text.size() > 2 && is_continuation(text[2]) ? 3 : 2;
}

std::size_t ascii_prefix(std::string_view text) {
    // Eight bytes at a time: command answers and state files run to megabytes, nearly all of it ASCII.
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::size_t size = 0;
    for (std::uint64_t word = 0; size + sizeof word <= text.size(); size += sizeof word) {
        // Copying avoids an unaligned read, as the text may begin at any address.
        std::memcpy(&word, text.data() + size, sizeof word);
        if ((word & kHighBits) != 0) break;
    }
    // Finishes what the word loop left: the word that holds a non-ASCII byte, or a tail of fewer
    // than eight bytes. With the first such byte at 10, the words cover 8 and this loop adds 2.
    while (size < text.size() && static_cast<unsigned char>(text[size]) < 0x80) {
        ++size;
    }
    return size;
}

void append_escaped(std::string& out, char32_t code_point) {
    // The length is given because the last character is a NUL, at which the view would otherwise
    // end. Both strings must keep the same order: a tab is found at index 2 and written as "t".
    constexpr std::u32string_view kSpecial(U"\\\"\t\n\r\0", 6);
    constexpr std::string_view kLetters = "\\\"tnr0";
    if (const auto index = kSpecial.find(code_point); index != std::u32string_view::npos) {
        out += {'\\', kLetters[index]};
    } else if (is_printable_alone(code_point)) {
        append(out, code_point);
    } else {
        out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(code_point));
    }
}

}  // namespace

Character decode(std::string_view text) {
    if (static_cast<unsigned char>(text[0]) < 0x80) return {static_cast<char32_t>(text[0]), 1, true};
    utf8proc_int32_t code_point = 0;
    const auto size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                       static_cast<utf8proc_ssize_t>(text.size()),
                                       &code_point);
    // The library reports an invalid sequence as a negative number, so its size has to be worked
    // out separately.
    if (size <= 0) return {kReplacement, invalid_size(text), false};
    return {static_cast<char32_t>(code_point), static_cast<std::size_t>(size), true};
}

void append(std::string& text, char32_t code_point) {
    std::array<utf8proc_uint8_t, 4> bytes{};
    // The library returns 0 for a value beyond U+10FFFF, in which case nothing is appended.
    const auto size = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), bytes.data());
    text.append(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(size));
}

bool is_valid(std::string_view bytes) {
    while (!bytes.empty()) {
        bytes.remove_prefix(ascii_prefix(bytes));
        if (bytes.empty()) break;
        const auto character = decode(bytes);
        if (!character.valid) return false;
        bytes.remove_prefix(character.size);
    }
    return true;
}

std::string lossy(std::string_view bytes) {
    // Valid text is copied as it is, without being taken apart and encoded again.
    if (is_valid(bytes)) return std::string(bytes);
    std::string text;
    // Three, because a single invalid byte grows into the three bytes of U+FFFD, while a valid
    // character keeps its size.
    text.reserve(3 * bytes.size());  // The most it can take. Growing by steps would hold two copies at once.
    while (!bytes.empty()) {
        const auto character = decode(bytes);
        append(text, character.code_point);
        bytes.remove_prefix(character.size);
    }
    return text;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        const auto ascii = ascii_prefix(text);
        count += ascii;
        text.remove_prefix(ascii);
        if (text.empty()) break;
        text.remove_prefix(decode(text).size);
        // An invalid sequence counts as one character, in line with what `lossy` would write for
        // it.
        ++count;
    }
    return count;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t size = 0;
    for (; count > 0 && size < text.size(); --count) {
        size += decode(text.substr(size)).size;
    }
    return text.substr(0, size);
}

std::string_view first_bytes(std::string_view text, std::size_t count) {
    if (count >= text.size()) return text;
    // A continuation byte just after the cut means that the cut splits a character. For "aé" (61
    // C3 A9) and a count of 2, byte 2 is A9, so the count drops to 1 and "a" is left. Three steps
    // are enough for a four-byte character, and they bound the loop on a run of stray continuation
    // bytes.
    for (int steps = 0; steps < 3 && count > 0 && is_continuation(text[count]); ++steps) {
        --count;
    }
    return text.substr(0, count);
}

std::string_view last_bytes(std::string_view text, std::size_t count) {
    if (count >= text.size()) return text;
    text.remove_prefix(text.size() - count);
    // Here the broken character is dropped from the front: the last 2 bytes of "éa" are A9 61, of
    // which "a" remains.
    for (int steps = 0; steps < 3 && !text.empty() && is_continuation(text.front()); ++steps) {
        text.remove_prefix(1);
    }
    return text;
}

bool is_white_space(char32_t code_point) {
    if (code_point < 0x80) return code_point == ' ' || (code_point >= '\t' && code_point <= '\r');
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(code_point));
    // U+0085, the next-line control, is named by hand because its category is that of controls,
    // not of separators.
    return code_point == 0x85 || category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
           category == UTF8PROC_CATEGORY_ZP;
}

bool is_printable_alone(char32_t code_point) {
    // The first letter of a general category is its class: C for controls and the like, Z for separators.
    const std::string_view category = utf8proc_category_string(static_cast<utf8proc_int32_t>(code_point));
    return code_point == ' ' || (category[0] != 'C' && category[0] != 'Z' && !is_combining_mark(code_point));
}

bool is_combining_mark(char32_t code_point) {
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(code_point));
    // Spacing marks, category Mc, are left out: they take up room of their own.
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME;
}

int columns(char32_t code_point) {
    const auto value = static_cast<utf8proc_int32_t>(code_point);
    if (is_combining_mark(code_point) || utf8proc_category(value) == UTF8PROC_CATEGORY_CF) return 0;
    // Any width other than 2 counts as 1, including the 0 that the library gives for controls.
    return utf8proc_charwidth(value) == 2 ? 2 : 1;
}

std::string to_lower(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    while (!text.empty()) {
        // Most names are ASCII, which needs no table.
        if (static_cast<unsigned char>(text.front()) < 0x80) {
            lower += ascii_lower_char(text.front());
            text.remove_prefix(1);
            continue;
        }
        const auto character = decode(text);
        // Maps one code point to one, but the byte length can change: U+023A takes two bytes and
        // its lower case U+2C65 takes three. The reserved size is therefore only an estimate.
        append(lower, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(character.code_point))));
        text.remove_prefix(character.size);
    }
    return lower;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const auto character = decode(text);
        append_escaped(out, character.code_point);
        text.remove_prefix(character.size);
    }
    return out + '"';
}

}  // namespace tw::utf8
