#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

/// The cloud service's address and the user's key. Nothing is cached: sign-in and sign-out take effect at once.
///
/// An address has two forms: the service root ("https://host"), and the API base, which is the root and "/v1".
namespace tw::cloud {

/// Holds the signed-in user's key.
inline constexpr std::string_view kKeyVariable = "NIMBRA_API_KEY";

/// The first of `NIMBRA_BASE`, `NIMBRA_URL` and `VELMORA_NIMBRA_URL` that is not blank, exactly as set.
std::optional<std::string> base_url_from_environment();

/// The Nimbra provider's base URL in the user's own gateway configuration, trimmed.
Result<std::optional<std::string>> read_system_vavorodo_base_url();

/// The first of the two above, else the built-in root. It may be in either form.
std::string resolve_nimbra_base_url();

/// The first of the variables, else the built-in root: for the workspace sync and the desktop registry, which do not
/// follow the user's gateway configuration.
std::string base_url_from_environment_or_root();

/// From the environment, else from "chat.json"; trimmed. Every failure is "not logged in".
Result<std::string> read_nimbra_key();

std::string ensure_v1_suffix(std::string_view address);
std::string strip_v1_suffix(std::string_view address);

/// The API base for an address that is a bare origin; empty for any other.
std::optional<std::string> migrate_origin_base_url(std::string_view address);

}  // namespace tw::cloud
