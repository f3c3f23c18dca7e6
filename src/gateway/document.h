#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

/// Ways into a configuration document, in which any member may be missing or of an unexpected type.
namespace tw::gateway {

using Json = json::Value;

inline constexpr std::string_view kProviderId = "nimbra";

/// `json::find`, for a value that is to be changed.
Json* find_at(Json& root, json::KeyPath path);

/// The text at the path, trimmed; empty when it is blank.
std::optional<std::string> filled_text_at(const Json& root, json::KeyPath path);

/// The object at the path. Every step that is missing or not an object, the root included, becomes an empty object.
Json& ensure_object(Json& root, json::KeyPath path);

/// `models.providers.nimbra`, when that is an object.
Json* provider_entry(Json& document);

/// The literal key of the provider entry, trimmed.
std::optional<std::string> literal_key(const Json& document);

/// The signed-in user's key as the environment has it, trimmed.
std::optional<std::string> environment_key();

}  // namespace tw::gateway
