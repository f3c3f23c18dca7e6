#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Text is UTF-8 in `std::string`. A view that is returned points into the argument.
namespace tw {

/// Without Unicode white space at both ends, at the start, or at the end.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

/// Without any of `characters` (ASCII) at the end.
std::string_view trim_end(std::string_view text, std::string_view characters);

/// Empty, or white space only.
bool is_blank(std::string_view text);

/// `text` unchanged, unless it is absent or blank.
std::optional<std::string> unless_blank(std::optional<std::string> text);

/// `text` trimmed, unless it is absent or blank.
std::optional<std::string> trimmed_unless_blank(const std::optional<std::string>& text);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool equals_ignoring_case(std::string_view a, std::string_view b);  ///< Of ASCII letters only.
bool contains(std::string_view text, std::string_view part);

constexpr bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_ascii_alphanumeric(char c) {
    return is_ascii_digit(c) || is_ascii_letter(c);
}
/// `c` in lower case when it is an ASCII capital, else as it is.
constexpr char ascii_lower_char(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Every piece between separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

/// The lines without their LF or CR LF. A final line end starts no further line.
std::vector<std::string_view> split_lines(std::string_view text);

/// The text before the first LF, which is taken off the front of `text` with its LF; all of it when there is none.
std::string take_line(std::string_view& text);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

template <class Range>
std::string join(const Range& parts, std::string_view separator) {
    std::string joined;
    std::string_view gap;
    for (const auto& part : parts) {
        joined.append(gap).append(part);
        gap = separator;
    }
    return joined;
}

/// The whole of `text` as a number that fits `T`. No white space and no "+".
template <std::integral T>
std::optional<T> parse_integer(std::string_view text, int base = 10) {
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [stop, error] = std::from_chars(first, last, value, base);
    if (error != std::errc{} || stop != last) return std::nullopt;
    return value;
}

}  // namespace tw
