#pragma once

#include <string>

#include "base/result.h"

namespace tw::pairing {

/// `text` is `detail` behind the words that name the kind.
struct PairingError : Error {
    enum class Kind {
        Http,     ///< A request to the registry failed.
        BadJson,  ///< The registry's answer was unusable.
        InvalidInput,
        NotRegistered,
        Storage,
        NoDataFolder,
        Crypto,
    };

    Kind kind = Kind::Http;
    std::string detail;
    int status = 0;  ///< The status with which the registry refused, if it did.
};

template <class T>
using PairingResult = Result<T, PairingError>;

tl::unexpected<PairingError> failure(PairingError::Kind kind, std::string detail, int status = 0);

/// Turns the failure of `result`, if any, into one of `kind`.
template <class T>
PairingResult<T> classify(PairingError::Kind kind, Result<T> result) {
    return std::move(result).map_error([&](const Error& error) { return failure(kind, error.text).value(); });
}

}  // namespace tw::pairing
