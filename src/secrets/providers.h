#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tw::secrets {

/// An outside provider of models for which a user can bring a key.
struct Provider {
    std::string_view id;
    std::string_view display_name;
    std::string_view key_variable;  ///< Where the gateway looks for the key; also its name in the vault.

    [[nodiscard]] std::string base_url_variable() const { return std::string(key_variable) + "_BASE_URL"; }
};

std::span<const Provider> providers();

Result<Provider> find_provider(std::string_view id);

}  // namespace tw::secrets
