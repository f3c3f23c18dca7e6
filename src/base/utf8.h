#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Characters in UTF-8 text. Every function takes any bytes: an invalid sequence reads as one U+FFFD.
namespace tw::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Character {
    char32_t code_point = kReplacement;
    std::size_t size = 1;  ///< In bytes.
    bool valid = false;
};

/// The first character of `text`, which is not empty.
Character decode(std::string_view text);
void append(std::string& text, char32_t code_point);

bool is_valid(std::string_view bytes);

/// `bytes` with each invalid sequence replaced by U+FFFD.
std::string lossy(std::string_view bytes);

/// The number of characters.
std::size_t length(std::string_view text);

/// At most `count` characters from the start.
std::string_view first_characters(std::string_view text, std::size_t count);

/// At most `count` bytes from the start, never ending inside a character.
std::string_view first_bytes(std::string_view text, std::size_t count);

/// At most `count` bytes from the end, never starting inside a character.
std::string_view last_bytes(std::string_view text, std::size_t count);

bool is_white_space(char32_t code_point);

/// False for controls, format characters, combining marks, unassigned code points and any blank but the space.
bool is_printable_alone(char32_t code_point);

/// True for an accent or the like, which is drawn onto the character before it.
bool is_combining_mark(char32_t code_point);

/// The cells that a terminal gives a character: 0 for combining marks and format characters, 2 for wide ones, else 1.
int columns(char32_t code_point);

/// Every letter in lower case, in any script.
std::string to_lower(std::string_view text);

/// Hostile text as a message shows it: in double quotes, with nothing in it that cannot be seen. Backslashes and
/// double quotes get a backslash; what is not printable, and a combining mark, becomes \n or \u{301}.
std::string quoted(std::string_view text);

}  // namespace tw::utf8
