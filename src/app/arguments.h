#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/record.h"

namespace tw::app {

/// A parameter of this type is not read from the payload: it tells which document made the call.
struct Caller {
    std::string origin;
};

/// The named arguments of one call.
class Arguments {
public:
    /// `payload` is JSON text, or empty for a call that carried raw bytes.
    Arguments(std::string_view command, std::string_view payload, std::string_view origin);
    ~Arguments();

    template <class T>
    Result<void> read(std::string_view key, T& out) const {
        return read_with(key, json::kIsOptional<T>, [&](json::Reader& reader) { json::Codec<T>::read(reader, out); });
    }

    Result<void> read(std::string_view key, Caller& out) const;

private:
    struct Payload;

    Result<void> read_with(std::string_view key, bool optional, FunctionRef<void(json::Reader&)> read) const;
    Result<void> decode(std::string_view key, bool optional, FunctionRef<void(json::Reader&)> read) const;

    std::string_view command_;
    std::string_view origin_;
    std::unique_ptr<Payload> payload_;  ///< Null for raw bytes.
};

}  // namespace tw::app
