/*
 * Trims, compares, splits and replaces UTF-8 text. Trimming decodes whole characters to recognise
 * Unicode white space, while case changes and searches work on single bytes. Functions that return
 * views only narrow the argument, so its storage must outlive them.
 */
#include "base/text.h"

#include <algorithm>

#include "base/utf8.h"

namespace tw {
namespace {

// Bytes of multi-byte UTF-8 characters are all 0x80 or above, so they pass through unchanged.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text) {
    while (!text.empty()) {
        const auto first = utf8::decode(text);
        if (!utf8::is_white_space(first.code_point)) break;
        text.remove_prefix(first.size);
    }
    return text;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty()) {
        const auto before = utf8::first_bytes(text, text.size() - 1);
        const auto last = utf8::decode(text.substr(before.size()));
        // The last character must also reach the very end; otherwise bytes that follow the white
        // space would be cut off with it.
        if (!utf8::is_white_space(last.code_point) || before.size() + last.size != text.size()) break;
        text = before;
    }
    return text;
}

std::string_view trim_end(std::string_view text, std::string_view characters) {
    const auto last = text.find_last_not_of(characters);
    // With "/" as the set, "ab//" has its last other character at 1 and keeps 2 bytes. Where
    // nothing else is found, the result is empty.
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

bool is_blank(std::string_view text) {
    return trim_start(text).empty();
}

std::optional<std::string> unless_blank(std::optional<std::string> text) {
    if (text && is_blank(*text)) return std::nullopt;
    return text;
}

std::optional<std::string> trimmed_unless_blank(const std::optional<std::string>& text) {
    return text ? unless_blank(std::string(trim(*text))) : std::nullopt;
}

std::string ascii_lower(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), ascii_lower_char);
    return result;
}

std::string ascii_upper(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), upper);
    return result;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ascii_lower_char, ascii_lower_char);
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    // The rest is added even when empty, so there is at least one piece, which `split_lines`
    // relies on for `back()`.
    pieces.push_back(text);
    return pieces;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    auto lines = split(text, '\n');
    const auto unfinished = lines.back();
    lines.pop_back();
    for (auto& line : lines) {
        if (line.ends_with('\r')) line.remove_suffix(1);
    }
    // Added after the loop, so a CR without its LF stays: "a\r\nb\r" gives "a" and "b\r".
    if (!unfinished.empty()) lines.push_back(unfinished);
    return lines;
}

std::string take_line(std::string_view& text) {
    const auto end = text.find('\n');
    std::string line(text.substr(0, end));
    // `npos + 1` would wrap to 0 and leave the text as it was, so a caller looping until it is
    // empty would never finish.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    // An empty `from` would match at 0 forever without shortening `text`. Replacements are not
    // searched again: "aa" to "a" turns "aaaa" into "aa".
    for (auto at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from)) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

}  // namespace tw
