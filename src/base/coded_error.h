#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace tw {

/// A failure with a short word, such as "not_found", by which the web UI tells it from others.
struct CodedError : Error {
    std::string code;
};

template <class T>
using Coded = Result<T, CodedError>;

inline tl::unexpected<CodedError> fail_with(std::string_view code, std::string text) {
    return tl::unexpected(CodedError{{std::move(text)}, std::string(code)});
}

/// Gives a failure its `code`.
template <class T>
Coded<T> with_code(std::string_view code, Result<T> result) {
    return std::move(result).map_error([&](const Error& error) { return fail_with(code, error.text).value(); });
}

}  // namespace tw
