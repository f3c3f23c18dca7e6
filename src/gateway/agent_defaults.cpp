#include "gateway/agent_defaults.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "base/time.h"
#include "gateway/document.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::gateway {
namespace {

using cloud::Tier;
using platform::print_error;
using Texts = std::vector<std::string>;

constexpr std::string_view kPrefix = "nimbra/";

/// An earlier release kept its marker under this key of the document's root.
constexpr std::string_view kLegacySeedKey = "_velmoraTierSeed";

/// Every primary that some release has seeded. Without a marker, these are taken to be ours.
constexpr auto kSeedModels = std::to_array<std::string_view>({"velmora-main",
                                                              "velmora-lite-1",
                                                              "velmora-lite-2",
                                                              "velmora-lite-3",
                                                              "velmora-relay-birch",
                                                              "velmora-relay-elm",
                                                              "velmora-relay-amber",
                                                              "direct-orca-small",
                                                              "direct-orca-large"});

struct TierTarget {
    std::string primary;
    Texts fallbacks;
};

TierTarget tier_target(Tier tier) {
    if (tier == Tier::Free) {
        return {"nimbra/velmora-lite-1",
                {"nimbra/velmora-lite-2", "nimbra/velmora-lite-3", "nimbra/direct-orca-small"}};
    }
    return {"nimbra/direct-orca-large",
            {"nimbra/direct-orca-max",
             "nimbra/direct-orca-small",
             "nimbra/velmora-relay-amber",
             "nimbra/velmora-relay-birch",
             "nimbra/velmora-relay-elm",
             "nimbra/velmora-lite-3"}};
}

Json memory_search_defaults() {
    return {
        {"enabled", true},
        {"experimental", {{"sessionMemory", true}}},
        {"provider", "none"},
        {"sources", Json::array({"memory", "sessions"})},
        {"sync", {{"onSearch", true}, {"onSessionStart", true}, {"watch", true}}},
    };
}

std::string_view strip_nimbra_model_prefix(std::string_view reference) {
    reference = trim(reference);
    while (reference.starts_with(kPrefix))
        reference.remove_prefix(kPrefix.size());
    return trim(reference);
}

bool same_model(std::string_view a, std::string_view b) {
    return strip_nimbra_model_prefix(a) == strip_nimbra_model_prefix(b);
}

template <class Range>
bool includes(const Range& texts, std::string_view text) {
    return std::ranges::find(texts, text) != texts.end();
}

bool is_tier_seed_model(std::string_view reference) {
    return includes(kSeedModels, strip_nimbra_model_prefix(reference));
}

/// The record, beside the document, of who chose the primary model.
class ModelSeedMarker {
public:
    explicit ModelSeedMarker(const ConfigFile& config) : file_(config.path().parent_path() / "model-seed-marker.json") {
        const Json marker = platform::read_file(file_).and_then(json::parse_json_value).value_or(Json());
        primary_ = json::text_at(marker, {"primary"});
        user_owned_ = json::text_at(marker, {"owned"}) == "user";
    }

    [[nodiscard]] bool records(std::string_view primary) const { return primary_ && same_model(*primary_, primary); }

    [[nodiscard]] bool allows_replacing(std::string_view primary) const {
        return !user_owned_ && (primary_ ? records(primary) : is_tier_seed_model(primary));
    }

    void write(Tier tier, const std::string& primary, bool seeded) const {
        const Json marker = {
            {"owned", seeded ? "seeded" : "user"},
            {"primary", primary},
            {"seededAt", format_rfc3339(now())},
            {"tier", cloud::wire_name(tier)},
        };
        if (const auto written = platform::replace_file(file_, json::pretty(marker)); !written) {
            print_error(
                "[tidewell] tier: WARNING — could not write seed-marker sidecar ({}). Model config still written; the "
                "app will treat the primary as a manual pick next run.",
                written.error());
        }
    }

private:
    Path file_;
    std::optional<std::string> primary_;
    bool user_owned_ = false;
};

Texts provider_model_ids(const Json& document) {
    Texts ids;
    const Json* models = json::find(document, {"models", "providers", kProviderId, "models"});
    if (models == nullptr || !models->is_array()) return ids;
    for (const Json& entry : *models) {
        const bool has_id = json::text_at(entry, {"id"}).has_value();
        if (auto id = filled_text_at(entry, {has_id ? "id" : "name"})) ids.push_back(std::move(*id));
    }
    return ids;
}

/// `agents.defaults.model`, which is a plain text or an object, and the misplaced `fallbacks` beside it.
class ModelSettings {
public:
    explicit ModelSettings(Json& document)
        : defaults_(ensure_object(document, {"agents", "defaults"})),
          provider_ids_(provider_model_ids(document)),
          fallbacks_(json::texts_at(defaults_, {"model", "fallbacks"})),
          misplaced_(json::texts_at(defaults_, {"fallbacks"})) {}

    [[nodiscard]] std::optional<std::string> primary() const {
        const auto plain = unless_blank(json::text_at(defaults_, {"model"}));
        return plain ? plain : filled_text_at(defaults_, {"model", "primary"});
    }

    /// Puts "nimbra/" before bare ids of the provider's models. True when there were any.
    bool repair_prefixes() {
        const auto current = primary();
        const bool bare_primary = current && is_bare(*current);
        if (bare_primary) {
            Json& model = defaults_["model"];
            (model.is_object() ? model["primary"] : model) = prefixed(*current);
        }

        Texts merged = fallbacks_;
        for (const auto& reference : misplaced_) {
            if (!includes(merged, reference)) merged.push_back(reference);
        }
        const bool bare_fallback = std::ranges::any_of(merged, [&](const auto& entry) { return is_bare(entry); });
        if (bare_fallback) set_fallbacks(merged);
        return bare_primary || bare_fallback;
    }

    void seed(const TierTarget& target) {
        defaults_["model"] = {{"primary", target.primary}, {"fallbacks", target.fallbacks}};
    }

    /// True when there was a misplaced list. The user's fallbacks then also win over those just `seeded`.
    bool move_misplaced_fallbacks(bool seeded) {
        if (defaults_.erase("fallbacks") == 0) return false;
        const Texts& kept = fallbacks_.empty() ? misplaced_ : fallbacks_;
        if (!kept.empty() && (seeded || fallbacks_.empty())) set_fallbacks(kept);
        return true;
    }

private:
    [[nodiscard]] bool is_bare(std::string_view reference) const {
        return !reference.starts_with(kPrefix) && includes(provider_ids_, strip_nimbra_model_prefix(reference));
    }

    [[nodiscard]] std::string prefixed(const std::string& reference) const {
        return is_bare(reference) ? std::string(kPrefix).append(strip_nimbra_model_prefix(reference)) : reference;
    }

    void set_fallbacks(const Texts& references) {
        Json& model = defaults_["model"];
        if (model.is_string()) model = {{"primary", model}};
        Json& list = ensure_object(model, {})["fallbacks"] = Json::array();
        for (const auto& reference : references) {
            if (!reference.empty()) list.push_back(prefixed(reference));
        }
    }

    Json& defaults_;
    Texts provider_ids_;
    Texts fallbacks_;
    Texts misplaced_;
};

bool add_memory_search(Json& document) {
    return ensure_object(document, {"agents", "defaults"}).emplace("memorySearch", memory_search_defaults()).second;
}

bool strip_legacy_seed_key(Json& document) {
    if (document.erase(kLegacySeedKey) == 0) return false;
    print_error(
        "[tidewell] tier: stripped legacy root _velmoraTierSeed from chat.json (Lesson 1434 — it broke the vavorodo "
        "config schema)");
    return true;
}

}  // namespace

Result<bool> seed_tier_default_model(ConfigFile& config, Tier tier) {
    auto edit = config.edit();
    if (!edit || !edit->parsed()) return false;
    const TierTarget target = tier_target(tier);
    const ModelSeedMarker marker(config);
    ModelSettings settings(edit->document());

    const auto primary = settings.primary();
    const bool stale = primary && marker.allows_replacing(*primary) && !same_model(*primary, target.primary);
    const bool seeding = !primary || stale;
    const bool prefixed = settings.repair_prefixes();
    if (seeding) settings.seed(target);
    const bool moved = settings.move_misplaced_fallbacks(seeding);
    const bool changed = seeding || prefixed || moved;
    const bool had_legacy_key = strip_legacy_seed_key(edit->document());
    if (!changed && !had_legacy_key && marker.records(*primary)) return false;

    if (changed) add_memory_search(edit->document());
    TW_CHECK(edit->save());

    // After the document, so that the marker never claims a model that was not written. A repair changes no owner.
    const bool ours = seeding || had_legacy_key || (marker.records(*primary) && marker.allows_replacing(*primary));
    marker.write(tier, seeding ? target.primary : *primary, ours);

    if (changed) {
        print_error(
            "[tidewell] tier: wrote agents.defaults.model primary={} fallbacks=[\"{}\"] (tier={}, prefix_applied={}, "
            "migrating_stale_seed={})",
            target.primary,
            join(target.fallbacks, "\", \""),
            cloud::wire_name(tier),
            prefixed,
            stale);
    } else {
        print_error(
            "[tidewell] tier: recorded user-owned model selection (primary={}) — preserving on future tier changes",
            *primary);
    }
    return changed;
}

Result<bool> seed_missing_default_model(ConfigFile& config, Tier tier) {
    Json document = config.read();
    if (ModelSettings(document).primary()) return false;
    return seed_tier_default_model(config, tier);
}

Result<void> discard_primary_model(ConfigFile& config) {
    TW_TRY(auto edit, config.edit());
    Json* model = find_at(edit.document(), {"agents", "defaults", "model"});
    if (model == nullptr) return {};
    Json* primary = model->is_string() ? model : find_at(*model, {"primary"});
    if (primary == nullptr) return {};
    *primary = "";
    return edit.save();
}

Result<bool> write_memory_search_settings(ConfigFile& config) {
    auto edit = config.edit();
    if (!edit || !edit->was_object() || !add_memory_search(edit->document())) return false;
    TW_CHECK(edit->save());
    return true;
}

}  // namespace tw::gateway
