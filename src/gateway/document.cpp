#include "gateway/document.h"

#include "base/text.h"
#include "cloud/endpoint.h"
#include "platform/environment.h"

namespace tw::gateway {
namespace {

Json& as_object(Json& value) {
    if (!value.is_object()) value = Json::object();
    return value;
}

}  // namespace

Json* find_at(Json& root, json::KeyPath path) {
    return const_cast<Json*>(json::find(root, path));
}

std::optional<std::string> filled_text_at(const Json& root, json::KeyPath path) {
    return trimmed_unless_blank(json::text_at(root, path));
}

Json& ensure_object(Json& root, json::KeyPath path) {
    Json* object = &as_object(root);
    for (const std::string_view name : path)
        object = &as_object((*object)[name]);
    return *object;
}

Json* provider_entry(Json& document) {
    Json* entry = find_at(document, {"models", "providers", kProviderId});
    return entry != nullptr && entry->is_object() ? entry : nullptr;
}

std::optional<std::string> literal_key(const Json& document) {
    return filled_text_at(document, {"models", "providers", kProviderId, "apiKey"});
}

std::optional<std::string> environment_key() {
    return trimmed_unless_blank(platform::get_env(cloud::kKeyVariable));
}

}  // namespace tw::gateway
