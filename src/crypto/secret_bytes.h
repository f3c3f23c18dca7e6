#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace tw::crypto {

/// Bytes that are overwritten with zeros when they are discarded.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    SecretBytes(SecretBytes&& other) noexcept = default;
    SecretBytes& operator=(SecretBytes&& other) noexcept {
        bytes_.swap(other.bytes_);
        return *this;
    }
    ~SecretBytes();

    [[nodiscard]] std::string_view view() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace tw::crypto
