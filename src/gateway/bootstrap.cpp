#include "gateway/bootstrap.h"

#include "base/text.h"
#include "gateway/document.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::gateway {
namespace {

using platform::print_error;

constexpr std::string_view kSchemaUrl = "https://vavorodo.example/schema/v1/vavorodo.config.schema.json";

Json updates_off() {
    return {{"auto", {{"enabled", false}}}, {"checkOnStart", false}};
}

Result<void> verify_copy(const Path& target, const std::string& expected) {
    const auto name = to_text(target);
    TW_TRY(const auto copy, context(platform::read_file(target), "post-write read of " + name));
    if (copy != expected) return fail("round-trip changed {} bytes; not deleting the legacy file", name);
    return {};
}

/// Leaves no target behind when it fails.
Result<void> copy_verified(const Path& legacy, const Path& target) {
    TW_TRY(const auto bytes, context(platform::read_file(legacy), "read " + to_text(legacy)));
    if (const auto parsed = json::parse_json_value(bytes); !parsed) {
        return fail("legacy {} is not valid JSON ({}); leaving it untouched", to_text(legacy), parsed.error());
    }
    TW_CHECK(context(platform::replace_file(target, bytes, platform::Access::OwnerOnly), "write " + to_text(target)));
    auto verified = verify_copy(target, bytes);
    if (!verified) std::ignore = platform::remove_file(target);
    return verified;
}

Result<void> write_minimal_config(ConfigFile& config) {
    TW_TRY(auto edit, config.edit());
    edit.document() = {
        {"$schema", kSchemaUrl},
        {"gateway", {{"auth", {{"mode", "none"}}}, {"bind", "loopback"}, {"mode", "local"}}},
        {"update", updates_off()},
    };
    TW_CHECK(edit.save());
    print_error("[tidewell] wrote minimal config to {} (first-run bootstrap)", to_text(config.path()));
    return {};
}

void migrate_older_forms(ConfigFile& config) {
    auto edit = config.edit();
    if (!edit || !edit->was_object()) return;
    Json& document = edit->document();

    const auto auth_mode = json::text_at(document, {"gateway", "auth"});
    if (auth_mode) document["gateway"]["auth"] = {{"mode", *auth_mode}};
    const bool updates_added = document.emplace("update", updates_off()).second;
    if ((!auth_mode && !updates_added) || !edit->save()) return;

    const auto name = to_text(config.path());
    if (auth_mode) print_error("[tidewell] migrated legacy {} (gateway.auth: \"none\" → nested object)", name);
    if (updates_added)
        print_error("[tidewell] disabled vavorodo auto-update in {} (rc55.23 first-run migration)", name);
}

}  // namespace

void migrate_legacy_user_config(const ConfigFile& config) {
    const Path& target = config.path();
    const Path legacy = target.parent_path() / "vavorodo.json";
    // Set while the target is only the stand-in that start-up wrote after a failed move, which the old file replaces.
    const Path pending = target.parent_path() / "vavorodo.json.pending";
    const bool is_retry = platform::path_exists(pending);
    if ((platform::path_exists(target) && !is_retry) || !platform::path_exists(legacy)) {
        if (is_retry) std::ignore = platform::remove_file(pending);
        print_error("[tidewell] user config: no migration needed ({})", to_text(target));
        return;
    }
    if (const auto copied = copy_verified(legacy, target); !copied) {
        print_error(
            "[tidewell] WARNING: user-config migration rolled back; will retry next launch. reason='{}' legacy={}",
            copied.error(),
            to_text(legacy));
        if (const auto marked = platform::replace_file(pending, ""); !marked) {
            print_error("[tidewell] WARNING: could not note the migration for the next launch: {}", marked.error());
        }
        return;
    }
    std::ignore = platform::remove_file(pending);
    if (const auto removed = platform::remove_file(legacy); !removed) {
        print_error("[tidewell] migration wrote {} but could not remove legacy {}: {}",
                    to_text(target),
                    to_text(legacy),
                    removed.error());
    }
    print_error("[tidewell] migrated user config {} → {} (rc56.0 Bucket 2)", to_text(legacy), to_text(target));
}

Result<void> bootstrap_gateway_config(ConfigFile& config) {
    if (!platform::is_file(config.path())) return write_minimal_config(config);
    migrate_older_forms(config);
    return {};
}

void check_chat_json(const ConfigFile& config) {
    const auto name = to_text(config.path());
    const auto text = platform::is_file(config.path()) ? platform::read_text_file(config.path()) : "{}";
    if (!text) {
        print_error("[tidewell] {} read error: {}", name, text.error());
    } else if (is_blank(*text)) {
        print_error("[tidewell] WARNING: {} exists but is empty; gateway will use defaults", name);
    } else if (const auto parsed = json::parse_json_value(*text); !parsed) {
        print_error("[tidewell] WARNING: {} is not valid JSON: {} — gateway may fail", name, parsed.error());
    } else {
        print_error("[tidewell] {}: ok", name);
    }
}

}  // namespace tw::gateway
