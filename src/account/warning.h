#pragma once

#include <string_view>

#include "base/result.h"
#include "platform/log.h"

namespace tw::account {

/// Reports the failure of a step that `operation` can do without.
template <class T, class E>
void warn_on_failure(const Result<T, E>& step, std::string_view operation, std::string_view what) {
    if (!step) platform::print_error("[tidewell] {}: WARNING — {}: {}", operation, what, step.error().text);
}

}  // namespace tw::account
