#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

/// A secret is named like a shell variable in upper case, so that a user can refer to it as `$NAME`.
namespace tw::secrets {

Result<void> check_secret_name(std::string_view name);

/// "username", "password", "key", "token" or "url", given in any letter case; for anything else "generic".
std::string normalise_kind(std::string_view kind);

/// "sudo password" gives "SUDO_PASSWORD". A label that leaves nothing gives the name of the normalised `kind`.
std::string name_from_label(std::string_view label, std::string_view kind);

}  // namespace tw::secrets
