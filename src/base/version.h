#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tw {

/// A semantic version, ordered by precedence: "1.2.0-rc.9" < "1.2.0-rc.10" < "1.2.0". What follows a "+" has no say.
class Version {
public:
    /// A leading "v" is allowed.
    static std::optional<Version> parse(std::string_view text);

    /// Only the standard's own form: no "v", and no number with a leading zero.
    static std::optional<Version> parse_strictly(std::string_view text);

    std::strong_ordering operator<=>(const Version&) const = default;

private:
    // The members, and the alternatives of an identifier, stand in the order in which they decide.
    std::array<std::uint64_t, 3> numbers_{};
    bool is_release_ = true;
    std::vector<std::variant<std::uint64_t, std::string>> pre_release_;
};

}  // namespace tw
