/*
 * Stores secrets in the sealed vault or in a pool in memory, and puts their values into text in
 * place of placeholders. A change to the vault is saved first and then announced through the
 * change handler, while a change to the pool drops its kept listing. Expanding a text finds the
 * placeholders, looks up their distinct names in one go, and then builds the output. Where both
 * locks are needed, the pool's comes before the vault's; the opposite order could deadlock.
 */
#include "secrets/secrets.h"

#include <algorithm>

#include "base/utf8.h"
#include "platform/log.h"
#include "secrets/names.h"

namespace tw::secrets {
namespace {

constexpr std::string_view kOpening = "<<secret:";
constexpr std::string_view kClosing = ">>";

struct Placeholder {
    std::size_t start;
    std::size_t end;
    std::string name;
};

// In `<<secret:a<<secret:B>>` the first closing is at 20, and the search back from there finds the
// opening at 10. The result is the name `B` from 10 to 22, and the text before it stays ordinary.
// An opening with no closing after it ends the search.
std::vector<Placeholder> find_placeholders(std::string_view text) {
    std::vector<Placeholder> found;
    for (auto start = text.find(kOpening); start != std::string_view::npos;
         start = text.find(kOpening, found.back().end)) {
        const auto closing = text.find(kClosing, start);
        if (closing == std::string_view::npos) break;
        // An opening that was never closed must not swallow the placeholder after it.
        start = text.rfind(kOpening, closing);
        const auto name = start + kOpening.size();
        found.push_back({start, closing + kClosing.size(), std::string(text.substr(name, closing - name))});
    }
    return found;
}

Result<Lifetime> parse_lifetime(std::string_view text) {
    for (const auto lifetime : {Lifetime::Once, Lifetime::PerSession, Lifetime::Vault}) {
        if (text == json::name_of(lifetime)) return lifetime;
    }
    return fail("unknown lifetime `{}`: must be once | per_session | vault", text);
}

Result<void> check_value(std::string_view value) {
    if (value.empty()) return fail("secret value cannot be empty");
    return {};
}

/// Bookkeeping that fails must not keep a user from their secret.
void warn_unless_recorded(const Result<void>& recorded) {
    if (!recorded) platform::print_error("[tidewell] secrets: WARNING — use not recorded: {}", recorded.error());
}

}  // namespace

Result<SecretSummary> Secrets::set(const std::string& name, const std::string& value) {
    TW_CHECK(check_secret_name(name));
    TW_CHECK(check_value(value));
    const SecretEntry entry{.name = name, .value = value, .created_at = time_stamp()};
    TW_CHECK(store(entry));
    // The vault's lock went with the contents that store() opened, so the handler can open the
    // vault itself. If the handler fails, the secret stays stored although the caller gets an
    // error.
    TW_CHECK(on_change_(name));
    return summarise(entry);
}

Result<void> Secrets::store(const SecretEntry& entry) {
    TW_TRY(auto contents, vault_.open());
    contents.put(entry);
    return contents.save();
}

Result<SecretListEntry> Secrets::set_friendly(const std::string& label,
                                              const std::string& value,
                                              const std::string& lifetime,
                                              const std::string& kind) {
    SecretListEntry facts{.value_len = utf8::length(value), .created_at = time_stamp(), .kind = normalise_kind(kind)};
    TW_TRY(facts.lifetime, parse_lifetime(lifetime));
    TW_CHECK(check_value(value));
    facts.name = name_from_label(label, facts.kind);
    facts.ephemeral = facts.lifetime != Lifetime::Vault;
    if (facts.ephemeral) {
        const auto pool = pool_.lock();
        pool->secrets.insert_or_assign(facts.name, EphemeralSecret{facts, value});
        pool->listing.reset();
    } else {
        TW_TRY(const auto stored, set(facts.name, value));
        // set() takes its own time stamp, perhaps a second later than the one above, and the
        // vault's is the one to report.
        facts.created_at = stored.created_at;
    }
    return facts;
}

Result<bool> Secrets::remove(const std::string& name) {
    TW_CHECK(discard(name));
    TW_CHECK(on_change_(name));
    return true;
}

Result<void> Secrets::discard(const std::string& name) {
    TW_TRY(auto contents, vault_.open());
    // An unknown name fails before anything is saved, and remove() then does not reach the change
    // handler.
    if (!contents.erase(name)) return fail("secret `{}` not found", name);
    return contents.save();
}

Result<std::vector<SecretSummary>> Secrets::list() {
    TW_TRY(const auto summaries, vault_.summaries());
    return *summaries;
}

SecretsPart Secrets::list_part(std::uint64_t offset, std::uint64_t limit) {
    const auto pool = pool_.lock();
    auto vault = vault_.summaries();
    SecretsPart part;
    if (!vault) part.vault_error = std::move(vault.error().text);
    const auto listed = vault ? std::move(*vault) : nullptr;
    // The vault gives the same summaries for as long as its file is unchanged, so the kept listing
    // can serve one part after another. A vault that failed is null here, which leaves just the
    // secrets in memory.
    if (!pool->listing || !pool->listing->lists(listed)) {
        std::vector<SecretListEntry> in_memory;
        in_memory.reserve(pool->secrets.size());
        for (const auto& [name, secret] : pool->secrets)
            in_memory.push_back(secret.facts);
        pool->listing.emplace(listed, std::move(in_memory));
    }
    part.total = pool->listing->size();
    part.offset = std::min(offset, part.total);
    part.secrets = pool->listing->part(offset, limit);
    return part;
}

std::vector<EphemeralSecretRow> Secrets::list_ephemerals() {
    const auto pool = pool_.lock();
    std::vector<EphemeralSecretRow> rows;
    for (const auto& [name, secret] : pool->secrets)
        rows.push_back({secret.facts});
    return rows;
}

std::uint64_t Secrets::clear_session_ephemerals() {
    const auto is_per_session = [](const auto& item) { return item.second.facts.lifetime == Lifetime::PerSession; };
    const auto pool = pool_.lock();
    pool->listing.reset();
    return std::erase_if(pool->secrets, is_per_session);
}

std::uint64_t Secrets::clear_all_ephemerals() {
    // The empty pool swapped in has no listing either, so there is none to reset.
    return pool_.exchange({}).secrets.size();
}

Result<std::string> Secrets::expand(const std::string& input) {
    const auto placeholders = find_placeholders(input);
    // A name that appears twice is looked up once, so a `once` secret fills both places and is
    // then gone.
    std::set<std::string> names;
    for (const auto& placeholder : placeholders)
        names.insert(placeholder.name);
    TW_TRY(const auto values, use(names));

    std::string output;
    std::size_t copied = 0;
    for (const auto& [start, end, name] : placeholders) {
        // For `a <<secret:X>> b` this copies `a `, the value follows, and `copied` moves to 14,
        // from where the last append takes ` b`.
        output.append(input, copied, start - copied);
        output += values.contains(name) ? values.at(name) : fmt::format("\u200B<<unknown-secret:{}>>\u200B", name);
        copied = end;
    }
    return output.append(input, copied);
}

/// The values of those of `names` that exist.
Result<Secrets::Values> Secrets::use(const std::set<std::string>& names) {
    // Held to the end, so that two calls at once cannot both get the same `once` secret.
    const auto pool = pool_.lock();
    auto not_in_memory = names;
    std::erase_if(not_in_memory, [&](const std::string& name) { return pool->secrets.contains(name); });
    // The vault comes first because it can fail, and a secret for one use must then still be there.
    TW_TRY(auto values, use_from_vault(not_in_memory));

    for (const auto& name : names) {
        if (const auto found = pool->secrets.find(name); found != pool->secrets.end()) {
            values[name] = found->second.value;
            if (found->second.facts.lifetime == Lifetime::Once) {
                pool->secrets.erase(found);
                pool->listing.reset();
            }
        }
        if (values.contains(name)) warn_unless_recorded(vault_.audit(name));
    }
    return values;
}

Result<Secrets::Values> Secrets::use_from_vault(const std::set<std::string>& names) {
    Values values;
    // Without this, a text whose secrets are all in memory, or that has none, would fail whenever
    // the vault cannot be opened.
    if (names.empty()) return values;
    TW_TRY(auto contents, vault_.open());
    for (const auto& name : names) {
        if (auto* entry = contents.find(name)) {
            values[name] = entry->value;
            entry->last_used_at = time_stamp();
        }
    }
    if (!values.empty()) warn_unless_recorded(contents.save());
    return values;
}

Result<std::string> Secrets::debug_dump() {
    TW_TRY(const auto contents, vault_.open());
    auto masked = contents.entries();
    // These are copies, and the mask has one length for all, so it does not tell how long a value
    // is.
    for (auto& entry : masked)
        entry.value = "********";
    return json::pretty(masked);
}

}  // namespace tw::secrets
