#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tw::crypto {

/// An AES-256-GCM key for data at rest. The key and what it seals are both kept as Base64 text.
class SealingKey {
public:
    static SealingKey generate();

    /// Empty unless `text` is the text of a key.
    static std::optional<SealingKey> from_text(std::string_view text);
    [[nodiscard]] std::string text() const;

    /// A fresh nonce, followed by the cipher text and its tag.
    [[nodiscard]] Result<std::string> seal(std::string_view plain) const;

    /// Fails when `blob` was altered, or sealed under another key.
    [[nodiscard]] Result<std::string> open(std::string_view blob) const;

private:
    explicit SealingKey(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string bytes_;
};

}  // namespace tw::crypto
