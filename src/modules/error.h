#pragma once

#include <string_view>
#include <utility>

#include "base/result.h"

/// The kinds of failure of the local module runtime. The web UI tells them apart by these words.
namespace tw::modules {

using Failure = tl::unexpected<Error>;

inline Failure not_installed(std::string_view name) {
    return fail("module '{}' is not installed", name);
}

inline Failure version_too_old(std::string_view id, std::string_view version, std::string_view required) {
    return fail("module '{}' version {} requires TW base >= {}", id, version, required);
}

inline Failure checksum_mismatch(std::string_view file, std::string_view expected, std::string_view actual) {
    return fail("module SHA256 mismatch for '{}': expected {}, got {}", file, expected, actual);
}

template <class... Args>
Failure manifest_invalid(fmt::format_string<Args...> format, Args&&... args) {
    return fail("module manifest invalid: " + fmt::format(format, std::forward<Args>(args)...));
}

template <class T>
Result<T> as_io_error(Result<T> result) {
    return context(std::move(result), "io error");
}

template <class T>
Result<T> as_download_error(Result<T> result) {
    return context(std::move(result), "module download failed");
}

template <class T>
Result<T> as_program_error(Result<T> result) {
    return context(std::move(result), "module sidecar spawn failed");
}

}  // namespace tw::modules
