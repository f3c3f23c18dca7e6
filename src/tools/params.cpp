#include "tools/params.h"

#include "base/json.h"

namespace tw::tools {

Result<Params> Params::parse(std::string_view json_text) {
    TW_TRY(auto value, json::parse_json_value(json_text));
    return Params(std::make_shared<json::Value>(std::move(value)));
}

std::optional<std::string> Params::text(std::string_view key) const {
    return json::text_at(*value_, {key});
}

Result<std::string> Params::required_text(std::string_view key) const {
    auto found = text(key);
    if (!found) return fail("missing required field: {}", key);
    return std::move(*found);
}

std::vector<std::string> Params::texts(std::string_view key) const {
    return json::texts_at(*value_, {key});
}

std::uint64_t Params::number_or(std::string_view key, std::uint64_t fallback) const {
    const auto* number = json::find(*value_, {key});
    return number != nullptr && number->is_number_unsigned() ? number->get<std::uint64_t>() : fallback;
}

}  // namespace tw::tools
