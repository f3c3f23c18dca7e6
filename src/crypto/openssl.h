#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

/// Glue between `std::string` and OpenSSL, for this folder only.
namespace tw::crypto {

template <auto Free>
struct Deleter {
    void operator()(auto* object) const { Free(object); }
};

template <class T, auto Free>
using Owned = std::unique_ptr<T, Deleter<Free>>;

inline const unsigned char* bytes_of(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

inline unsigned char* buffer_of(std::string& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

/// For calls that no input can make fail. Like exhausted memory, such a failure is an exception.
inline void require(bool succeeded, const char* what) {
    if (!succeeded) throw std::runtime_error(std::string("OpenSSL failed: ") + what);
}

}  // namespace tw::crypto
