#include "pairing/error.h"

namespace tw::pairing {
namespace {

using Kind = PairingError::Kind;

std::string_view prefix_of(Kind kind) {
    switch (kind) {
        case Kind::Http:
            return "Nimbra request failed";
        case Kind::BadJson:
            return "Nimbra returned malformed JSON";
        case Kind::InvalidInput:
        case Kind::NotRegistered:
            return "invalid input";
        case Kind::Storage:
            return "session storage error";
        case Kind::NoDataFolder:
            return "no app_data_dir";
        case Kind::Crypto:
            return "crypto error";
    }
    return {};
}

}  // namespace

tl::unexpected<PairingError> failure(Kind kind, std::string detail, int status) {
    auto text = fmt::format("{}: {}", prefix_of(kind), detail);
    return tl::unexpected(PairingError{{std::move(text)}, kind, std::move(detail), status});
}

}  // namespace tw::pairing
