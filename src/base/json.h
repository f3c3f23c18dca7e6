#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/record.h"
#include "base/result.h"

/// Generic JSON values, for documents of no fixed shape. Code that only needs records includes "base/record.h", which
/// is much quicker to compile.
///
/// Read and write a `Value` like any record, with `json::parse<Value>` and `json::compact`: the library's own `parse`
/// and `dump` have other texts and layouts, and throw.
namespace tw::json {

using KeyPath = std::initializer_list<std::string_view>;

Result<Value> parse_json_value(std::string_view text);

/// The value reached through nested objects by `path`; null when a step is missing or no object.
const Value* find(const Value& root, KeyPath path);

/// The string at `path`; empty when there is none, or a value of another kind.
std::optional<std::string> text_at(const Value& root, KeyPath path);

/// The strings of the array at `path`, in order and without its other elements. None when there is no array.
std::vector<std::string> texts_at(const Value& root, KeyPath path);

/// A record as a generic value, whose members are therefore in the order of their keys.
template <class T>
Value to_value(const T& record) {
    return parse_json_value(compact(record)).value_or(Value());
}

}  // namespace tw::json
