#pragma once

#include <string>

#include "account/tier_gate.h"
#include "base/coded_error.h"

namespace tw::app {

/// A feature's failure in the form that the task and agent commands give the web UI.
template <class T>
account::Gated<T> to_gated(Coded<T> result, std::string_view tier = "unknown") {
    return std::move(result).map_error(
        [&](const CodedError& error) { return account::TierGateError{error.code, error.text, std::string(tier)}; });
}

}  // namespace tw::app
