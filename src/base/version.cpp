/*
 * Parses semantic versions into members that the defaulted comparison can order. The text is taken
 * apart from its end: build, then pre-release, then the three numbers. The strict form only adds
 * checks and leaves the reading to `parse`.
 */
#include "base/version.h"

#include <algorithm>

#include "base/text.h"

namespace tw {
namespace {

bool is_identifier(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return is_ascii_alphanumeric(c) || c == '-'; });
}

/// Cuts `text` at the first `mark` and returns the dotted identifiers after it. Empty when one of them is invalid.
std::optional<std::vector<std::string_view>> take_identifiers(std::string_view& text, char mark) {
    const auto position = text.find(mark);
    if (position == std::string_view::npos) return std::vector<std::string_view>();
    auto identifiers = split(text.substr(position + 1), '.');
    // Only the caller's view shrinks; the identifiers still point into the same characters, which
    // must outlive them.
    text = text.substr(0, position);
    if (!std::ranges::all_of(identifiers, is_identifier)) return std::nullopt;
    return identifiers;
}

bool is_padded_number(std::string_view text) {
    return text.size() > 1 && text.starts_with('0') && std::ranges::all_of(text, is_ascii_digit);
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
    if (text.starts_with('v')) text.remove_prefix(1);
    // The build has to go first, as it may contain a hyphen: in "1.0.0+a-b" the "-" begins no
    // pre-release.
    const auto build = take_identifiers(text, '+');
    const auto pre_release = take_identifiers(text, '-');
    const auto numbers = split(text, '.');

    Version version;
    if (!build || !pre_release || numbers.size() != version.numbers_.size()) return std::nullopt;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto number = parse_integer<std::uint64_t>(numbers[i]);
        if (!number) return std::nullopt;
        version.numbers_[i] = *number;
    }
    // Without this flag, the empty list of "1.2.0" would sort before that of "1.2.0-rc.1".
    version.is_release_ = pre_release->empty();
    for (const auto identifier : *pre_release) {
        // Stored as numbers, 9 sorts before 10; as texts, "10" would come first.
        if (const auto number = parse_integer<std::uint64_t>(identifier)) {
            version.pre_release_.emplace_back(*number);
        } else {
            version.pre_release_.emplace_back(std::string(identifier));
        }
    }
    return version;
}

std::optional<Version> Version::parse_strictly(std::string_view text) {
    // The build is cut off unchecked here, so its identifiers may have leading zeros; `parse`
    // still checks their characters.
    auto numbers = text.substr(0, text.find('+'));
    const auto pre_release = take_identifiers(numbers, '-');
    if (text.starts_with('v') || !pre_release || std::ranges::any_of(*pre_release, is_padded_number) ||
        std::ranges::any_of(split(numbers, '.'), is_padded_number)) {
        return std::nullopt;
    }
    return parse(text);
}

}  // namespace tw
