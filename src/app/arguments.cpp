#include "app/arguments.h"

#include "base/json.h"

namespace tw::app {

struct Arguments::Payload {
    Result<json::Value> parsed;
};

Arguments::Arguments(std::string_view command, std::string_view payload, std::string_view origin)
    : command_(command),
      origin_(origin),
      payload_(payload.empty() ? nullptr : std::make_unique<Payload>(json::parse_json_value(payload))) {}

Arguments::~Arguments() = default;

Result<void> Arguments::read(std::string_view /*key*/, Caller& out) const {
    out.origin = origin_;
    return {};
}

Result<void> Arguments::read_with(std::string_view key, bool optional, FunctionRef<void(json::Reader&)> read) const {
    return decode(key, optional, read).map_error([&](const Error& reason) {
        return Error{fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason)};
    });
}

Result<void> Arguments::decode(std::string_view key, bool optional, FunctionRef<void(json::Reader&)> read) const {
    if (!payload_) {
        return fail("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key);
    }
    if (!payload_->parsed) return fail(payload_->parsed.error().text);
    if (const auto* value = json::find(*payload_->parsed, {key})) return json::read_parsed(*value, read);
    if (optional) return {};
    return fail("command {} missing required key {}", command_, key);
}

}  // namespace tw::app
