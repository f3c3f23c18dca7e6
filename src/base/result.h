#pragma once

#include <fmt/core.h>
#include <tl/expected.hpp>

#include <string>
#include <string_view>
#include <utility>

namespace tw {

/// A failure, as the text that a user or a log will see.
struct Error {
    std::string text;

    bool operator==(const Error&) const = default;
};

/// A value or the reason there is none. `E` is another type only where callers must tell failures apart.
template <class T, class E = Error>
using Result = tl::expected<T, E>;

/// A failed `Result` with a fixed text.
inline tl::unexpected<Error> fail(std::string text) {
    return tl::unexpected(Error{std::move(text)});
}

/// A failed `Result` with a formatted text.
template <class First, class... Rest>
tl::unexpected<Error> fail(fmt::format_string<First, Rest...> format, First&& first, Rest&&... rest) {
    return fail(fmt::format(format, std::forward<First>(first), std::forward<Rest>(rest)...));
}

/// Puts "`what`: " before the text of a failure. Works for any error type that has a `text`.
template <class T, class E>
Result<T> context(Result<T, E> result, std::string_view what) {
    return std::move(result).map_error([&](const E& error) { return Error{fmt::format("{}: {}", what, error.text)}; });
}

}  // namespace tw

template <>
struct fmt::formatter<tw::Error> : fmt::formatter<fmt::string_view> {
    auto format(const tw::Error& error, fmt::format_context& out) const {
        return fmt::format_to(out.out(), "{}", error.text);
    }
};

#define TW_JOIN_(a, b) a##b
#define TW_JOIN(a, b) TW_JOIN_(a, b)
#define TW_TRY_(name, target, ...)                             \
    auto name = (__VA_ARGS__);                                 \
    if (!name) return tl::unexpected(std::move(name).error()); \
    target = std::move(*name)

/// `TW_TRY(auto text, read_file(path));` binds the value, or returns the error from the calling function.
#define TW_TRY(target, ...) TW_TRY_(TW_JOIN(tw_result_, __COUNTER__), target, __VA_ARGS__)

/// `TW_CHECK(write_file(path, text));` returns the error, if any, from the calling function.
#define TW_CHECK(...)                                                                                        \
    do {                                                                                                     \
        if (auto tw_result = (__VA_ARGS__); !tw_result) return tl::unexpected(std::move(tw_result).error()); \
    } while (false)
