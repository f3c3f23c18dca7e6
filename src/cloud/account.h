#pragma once

#include <string>
#include <string_view>

/// Telling the service's accounts apart.
namespace tw::cloud {

/// The subject of a JSON Web Token, whose signature is not checked. Empty when the token names none.
std::string user_id_from_jwt(std::string_view token);

}  // namespace tw::cloud
