#include "gateway/models.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gateway/document.h"

namespace tw::gateway {
namespace {

struct BuiltinModel {
    std::string_view id;
    std::uint32_t max_tokens;
    std::uint32_t context_window;
    bool reasoning;
    std::string_view name;
    std::string_view free_name{};  ///< Only the models of the free tier have one.
};

/// In the order in which the gateway lists them.
constexpr auto kBuiltinModels = std::to_array<BuiltinModel>({
    {"velmora-main", 16384, 131072, false, "Nimbra default (tidewell) — main generalist"},
    {"velmora-main-code", 16384, 131072, false, "Nimbra main code — main code-tuned"},
    {"velmora-lite", 8192, 32768, false, "Nimbra lite — base"},
    {"velmora-lite-1", 8192, 32768, false, "Nimbra lite-1 — distilled (fast)", "Nimbra lite-1 — distilled (fast)"},
    {"velmora-lite-2", 8192, 32768, false, "Nimbra lite-2 — distilled (mid)", "Nimbra lite-2 — distilled (mid)"},
    {"velmora-lite-3",
     8192,
     32768,
     false,
     "Nimbra lite-3 — distilled (top of lite series)",
     "Nimbra lite-3 — distilled (top of lite series)"},
    {"velmora-talk", 8192, 32768, false, "Nimbra talk — small general baseline"},
    {"velmora-code", 16384, 131072, false, "Nimbra code — small code baseline"},
    {"velmora-ledger", 8192, 32768, false, "Nimbra ledger — ledger-specific small"},
    {"velmora-relay-amber", 32768, 131072, true, "Cloud relay — Amber"},
    {"velmora-relay-birch", 16384, 131072, true, "Cloud relay — Birch"},
    {"velmora-relay-cedar", 32768, 131072, true, "Cloud relay — Cedar"},
    {"velmora-relay-fern", 65536, 131072, true, "Cloud relay — Fern"},
    {"velmora-relay-elm", 32768, 131072, true, "Cloud relay — Elm"},
    {"direct-birch", 16384, 131072, true, "Cloud — Birch (direct)"},
    {"direct-fern", 65536, 131072, true, "Cloud — Fern (direct)"},
    {"direct-cedar", 32768, 131072, true, "Cloud — Cedar (direct)"},
    {"direct-orca-small",
     32768,
     131072,
     true,
     "Cloud — Orca Small (direct) — Free tier cloud fallback",
     "Cloud Orca Small (direct)"},
    {"direct-orca-large", 65536, 262144, true, "Cloud — Orca Large (direct)"},
    {"direct-orca-max", 65536, 524288, true, "Cloud — Orca Max (direct, flagship)"},
});

constexpr std::string_view kDefaultModelId = "velmora-main";

bool offers(cloud::Tier tier, const BuiltinModel& model) {
    return tier != cloud::Tier::Free || !model.free_name.empty();
}

const BuiltinModel* builtin_of(const Json& entry) {
    const auto id = json::text_at(entry, {"id"});
    if (!id) return nullptr;
    const auto* model = std::ranges::find(kBuiltinModels, *id, &BuiltinModel::id);
    return model == kBuiltinModels.end() ? nullptr : model;
}

bool lists(const Json& models, std::string_view id) {
    return std::any_of(
        models.begin(), models.end(), [&](const Json& entry) { return json::text_at(entry, {"id"}) == id; });
}

bool add_capabilities(Json& entry, const BuiltinModel& model) {
    const auto size_before = entry.size();
    entry.emplace("maxTokens", model.max_tokens);
    entry.emplace("contextWindow", model.context_window);
    entry.emplace("reasoning", model.reasoning);
    return entry.size() != size_before;
}

Json model_entry(const BuiltinModel& model, std::string_view name) {
    Json entry = {{"id", model.id}, {"name", name}};
    add_capabilities(entry, model);
    return entry;
}

}  // namespace

void seed_tier_models(Json& models, cloud::Tier tier) {
    for (const BuiltinModel& model : kBuiltinModels) {
        if (!offers(tier, model)) continue;
        models.push_back(model_entry(model, tier == cloud::Tier::Free ? model.free_name : model.name));
    }
}

void add_missing_tier_models(Json& models, cloud::Tier tier) {
    for (const BuiltinModel& model : kBuiltinModels) {
        if (offers(tier, model) && !lists(models, model.id)) models.push_back(model_entry(model, model.id));
    }
}

void ensure_default_model_entry(Json& models) {
    if (lists(models, kDefaultModelId)) return;
    models.push_back({{"id", kDefaultModelId}, {"name", "Nimbra default (tidewell)"}});
}

void prune_off_tier_models(Json& models, cloud::Tier tier) {
    std::erase_if(models.get_ref<Json::array_t&>(), [&](const Json& entry) {
        const BuiltinModel* model = builtin_of(entry);
        return model != nullptr && !offers(tier, *model);
    });
}

bool backfill_model_capabilities(Json& document) {
    Json* providers = find_at(document, {"models", "providers"});
    if (providers == nullptr || !providers->is_object()) return false;

    bool changed = false;
    for (Json& provider : *providers) {
        Json* models = find_at(provider, {"models"});
        if (models == nullptr || !models->is_array()) continue;
        for (Json& entry : *models) {
            if (const BuiltinModel* model = builtin_of(entry)) changed |= add_capabilities(entry, *model);
        }
    }
    return changed;
}

}  // namespace tw::gateway
