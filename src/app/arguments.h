#pragma once

#include <memory>
#include <string_view>

#include "base/record.h"

namespace tw::app {

/// The named arguments of one call.
class Arguments {
public:
    /// `payload` is JSON text, or empty for a call that carried raw bytes.
    Arguments(std::string_view command, std::string_view payload);
    ~Arguments();

    template <class T>
    Result<void> read(std::string_view key, T& out) const {
        return read_with(key, json::kIsOptional<T>, [&](json::Reader& reader) { json::Codec<T>::read(reader, out); });
    }

private:
    struct Payload;

    Result<void> read_with(std::string_view key, bool optional, FunctionRef<void(json::Reader&)> read) const;
    Result<void> decode(std::string_view key, bool optional, FunctionRef<void(json::Reader&)> read) const;

    std::string_view command_;
    std::unique_ptr<Payload> payload_;  ///< Null for raw bytes.
};

}  // namespace tw::app
