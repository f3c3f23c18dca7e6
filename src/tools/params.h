#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_reader.h"
#include "base/result.h"

namespace tw::tools {

/// What a tool answers. A tool never prints.
using Reply = Result<std::string>;

/// The parameters of one call. A value of the wrong kind counts as absent, and so does every key of a non-object.
class Params {
public:
    static Result<Params> parse(std::string_view json_text);

    [[nodiscard]] std::optional<std::string> text(std::string_view key) const;
    [[nodiscard]] Result<std::string> required_text(std::string_view key) const;

    /// The strings of an array.
    [[nodiscard]] std::vector<std::string> texts(std::string_view key) const;

    /// An integer that is not negative.
    [[nodiscard]] std::uint64_t number_or(std::string_view key, std::uint64_t fallback) const;

private:
    explicit Params(std::shared_ptr<const json::Value> value) : value_(std::move(value)) {}

    std::shared_ptr<const json::Value> value_;
};

}  // namespace tw::tools
