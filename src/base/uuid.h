#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

class Uuid {
public:
    /// The nil UUID.
    Uuid() = default;

    /// Takes 32 hexadecimal digits in either case: plain, or hyphenated (then also in braces or after "urn:uuid:").
    static std::optional<Uuid> parse(std::string_view text);

    /// The first 16 of `bytes`, marked with `version`: 4 for random bytes, 5 for a SHA-1 digest.
    static Uuid from_bytes(std::string bytes, int version);

    /// Lower-case, in groups of 8, 4, 4, 4 and 12 digits.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] const std::string& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;

private:
    explicit Uuid(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string bytes_ = std::string(16, '\0');
};

}  // namespace tw
