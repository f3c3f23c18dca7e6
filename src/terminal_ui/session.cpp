#include "terminal_ui/session.h"

#include "base/json.h"
#include "base/product.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace tw::terminal_ui {
namespace {

Path data_folder() {
    if (const auto data = platform::get_env("XDG_DATA_HOME")) return to_path(*data);
    if (const auto home = platform::get_env("HOME")) return to_path(*home) / ".local" / "share";
    return ".";
}

/// The first key that is present decides, even when its value is no string.
std::optional<std::string> first_text(const json::Value& session, std::initializer_list<std::string_view> keys) {
    for (const auto key : keys) {
        if (json::find(session, {key})) return json::text_at(session, {key});
    }
    return std::nullopt;
}

}  // namespace

Path default_session_path() {
    return data_folder() / "velmora" / "session.json";
}

Result<TuiSession> read_session(const Path& file) {
    TW_TRY(const auto text, context(platform::read_text_file(file), "could not read session file " + to_text(file)));
    TW_TRY(const auto session, context(json::parse_json_value(text), "session file is not JSON"));

    auto token = first_text(session, {"token", "jwt", "access_token"});
    if (!token) return fail("session file has no token field");
    const auto base = first_text(session, {"nimbra_base", "api_base", "base_url"});
    return TuiSession{.token = std::move(*token),
                      .nimbra_base = base.value_or(std::string(product::kCloudRoot)),
                      .email = first_text(session, {"email", "user_email"}).value_or("unknown")};
}

}  // namespace tw::terminal_ui
