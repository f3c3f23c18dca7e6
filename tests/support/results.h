#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/result.h"

namespace tw::test {

/// The value of a result that has to succeed; otherwise the test ends with the error's text.
template <class T, class E>
T must(Result<T, E> result) {
    if (!result) throw std::runtime_error("unexpected failure: " + result.error().text);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

/// The text of a failure, for comparing.
template <class T, class E>
std::string error_of(const Result<T, E>& result) {
    return result ? "(succeeded)" : result.error().text;
}

}  // namespace tw::test
