#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/uuid.h"

/// Digests, as raw bytes.
namespace tw::crypto {

std::string sha256(std::string_view bytes);

/// The version-5 UUID of `name` in the namespace `space`.
Uuid name_based_uuid(const Uuid& space, std::string_view name);

/// As 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

/// SHA-256 of bytes that arrive piece by piece.
class Sha256 {
public:
    Sha256();
    ~Sha256();

    void add(std::string_view bytes);
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// SipHash-1-3 under a key of zeros: a stable fingerprint, which protects nothing.
std::uint64_t siphash13(std::string_view bytes);

std::string blake2b512(std::string_view bytes);

}  // namespace tw::crypto
