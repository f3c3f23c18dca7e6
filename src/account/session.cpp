/*
 * Exchanges credentials for a session key, installs it in the environment and the gateway's
 * configuration, and takes it out again at sign-out or when the service rejects it. Sign-in,
 * silent renewal, sign-out and the start-up check each hold `changing_` for their whole run, so
 * their changes to key, file and cached credentials follow one another. A new key is installed
 * before the launcher is killed, so that the next launch finds it. At start-up, a rejected key is
 * purged first and then renewed from the cached credentials, if there are any.
 */
#include "account/session.h"

#include "account/settle.h"
#include "account/warning.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cloud/endpoint.h"
#include "gateway/provider.h"
#include "gateway/stored_key.h"
#include "platform/environment.h"

namespace tw::account {
namespace {

using platform::log_line;
using platform::print_error;

constexpr std::size_t kExcerptLength = 200;
constexpr std::chrono::seconds kKeyCheckTimeout{5};

void print_and_log(std::string_view message) {
    print_error("[tidewell] {}", message);
    log_line("{}", message);
}

Result<NimbraLoginInfo> request_key(const Credentials& typed) {
    // Both checks come before the request, so an incomplete form costs no round trip. The address
    // test is loose: `a@` passes here and is left to the service to refuse.
    if (!contains(typed.email, "@")) return fail("Please enter a valid email address.");
    if (typed.password.empty()) return fail("Password cannot be empty.");

    const auto endpoint = sign_in_endpoint();
    TW_TRY(const auto body, context(post_login(endpoint, typed), "Login request failed"));
    TW_TRY(const auto login,
           context(read_login_answer(body, typed.email, endpoint), "Login response could not be parsed"));
    if (login) return *login;
    return fail("Login succeeded but no token in response. Server said: {}",
                utf8::first_characters(body, kExcerptLength));
}

// Needs no checks of its own, since what is cached was stored after a sign-in that succeeded.
// `endpoint` must be the one that the credentials were loaded for, because the password is sent
// there.
Result<NimbraLoginInfo> request_renewed_key(const Credentials& cached,
                                            const std::string& endpoint,
                                            std::stop_token stop) {
    log_line("silent_relogin: POST /v1/users/login starting");
    const auto body = post_login(endpoint, cached, std::move(stop));
    if (!body) {
        log_line("silent_relogin: HTTP failed: {}", body.error());
        return fail("silent relogin HTTP failed: {}", body.error());
    }
    log_line("silent_relogin: HTTP response {} bytes", body->size());
    TW_TRY(const auto login,
           context(read_login_answer(*body, cached.email, endpoint), "silent relogin response could not be parsed"));
    if (login) return *login;
    return fail("silent relogin succeeded but no token in response");
}

}  // namespace

Session::Session(gateway::ConfigFile& config,
                 gateway::Supervisor& supervisor,
                 Subscription& subscription,
                 platform::CredentialStore& store,
                 std::atomic<bool>& key_invalid)
    : config_(config), supervisor_(supervisor), subscription_(subscription), store_(store), key_invalid_(key_invalid) {}

// Sign-in

Result<NimbraLoginInfo> Session::nimbra_login(const std::string& email, const std::string& password, bool remember) {
    // Held during the request as well, so a sign-out or silent renewal that starts meanwhile waits
    // and then acts on the finished sign-in.
    const std::lock_guard lock(changing_);
    TW_TRY(auto login, request_key({email, password}));
    // Up to this point a failure returns with the caches, the cached credentials and the launcher
    // untouched.
    TW_TRY(const auto key_source, install_key(login));
    settle_gateway(supervisor_.port());
    print_error(
        "[tidewell] nimbra_login: success — user={}, tier={}, key_source={}", login.email, login.tier, key_source);

    // The caches may describe the account used before. They are cleared ahead of the new tier, so
    // that clearing cannot undo its adoption.
    subscription_.clear_caches();
    subscription_.adopt_tier(cloud::parse_tier(login.tier), "nimbra_login");
    // Reports its failures as warnings only: a password that could not be saved does not spoil a
    // sign-in that worked.
    update_cached_creds(login, password, remember);
    if (supervisor_.kill_launcher()) {
        print_error("[tidewell] nimbra_login: killing launcher sidecar so gateway re-reads new JWT");
    }
    key_invalid_ = false;
    log_line("nimbra_login: cleared nimbra_key_invalid flag (fresh token minted)");
    return login;
}

// Without a key the variable is removed, not set to an empty text. The callback runs after the
// change and so finds the new state; when `install_key` has to put the earlier key back, it runs a
// second time.
void Session::set_key(const std::optional<std::string>& key) {
    if (key) {
        platform::set_env(cloud::kKeyVariable, *key);
    } else {
        platform::unset_env(cloud::kKeyVariable);
    }
    if (on_key_change_) on_key_change_();
}

/// Returns the name of the source that the provider entry took its key from. On failure the key in the environment is
/// the earlier one again, so that a sign-in that could not reach the gateway's file changes nothing.
Result<std::string_view> Session::install_key(const NimbraLoginInfo& login) {
    // Read before it is overwritten. If there was no earlier key this is empty, and putting it
    // back unsets the variable.
    const auto earlier = platform::get_env(cloud::kKeyVariable);
    // Comes before the provider entry is written, because the calls that write it are handed the
    // tier but not the key.
    set_key(login.token);
    auto installed = configure_provider(login);
    if (!installed) set_key(earlier);
    return installed;
}

Result<std::string_view> Session::configure_provider(const NimbraLoginInfo& login) {
    constexpr std::string_view kNotWritten = "Login succeeded but provider config could not be written";
    TW_TRY(
        const auto provider,
        context(gateway::ensure_nimbra_provider_config_for_tier(config_, cloud::parse_tier(login.tier)), kNotWritten));
    const auto key_source = gateway::key_source_name(provider.key_source);
    // The entry can be written without an error and still not be usable. That counts as a failure
    // too, so `install_key` restores the earlier key.
    if (!provider.configured) {
        return fail(
            "Login succeeded but provider still not configured (key_source={}). Please restart Tidewell and try again.",
            key_source);
    }
    TW_CHECK(context(gateway::replace_secret_ref_with_literal(config_), kNotWritten));
    return key_source;
}

void Session::update_cached_creds(const NimbraLoginInfo& login, const std::string& password, bool remember) {
    if (remember) {
        // Stores the address from the login, which is the service's spelling where it gave one,
        // together with the endpoint that later loads are compared with.
        const auto stashed = stash_cached_creds(store_, {login.email, password}, login.endpoint);
        warn_on_failure(stashed, "nimbra_login", "failed to stash creds (silent relogin will not work)");
        if (stashed) seen_cached_creds_ = true;
    } else {
        const auto cleared = clear_cached_creds(store_);
        warn_on_failure(cleared, "nimbra_login", "failed to clear prior cached creds");
        // The flag follows only what the store really did. After a failed removal it keeps its
        // value, and `nimbra_logout` relies on that to tell whether a saved password may remain.
        if (cleared) seen_cached_creds_ = false;
    }
}

// Silent sign-in

Result<std::optional<NimbraLoginInfo>> Session::relogin_with_cached_creds(std::stop_token stop) {
    const std::lock_guard lock(changing_);
    log_line("silent_relogin: entered");
    const auto endpoint = sign_in_endpoint();
    log_line("silent_relogin: endpoint={}", endpoint);

    // There are three outcomes: an error for credentials that cannot be read or belong to another
    // endpoint, an empty result when nothing is cached, and a login. An error leaves
    // `seen_cached_creds_` as it was, since it does not settle what the store holds.
    const auto loaded = load_cached_creds(store_, endpoint);
    if (!loaded) {
        print_and_log("silent_relogin: failed to load cached creds: " + loaded.error().text);
        return fail("failed to load cached credentials: {}", loaded.error());
    }
    const auto& cached = *loaded;
    seen_cached_creds_ = cached.has_value();
    if (!cached) {
        print_and_log("silent_relogin: no cached creds");
        return std::nullopt;
    }
    log_line("silent_relogin: creds loaded for {}", cached->email);

    // A failed request returns here with the present key and the cached credentials both
    // unchanged, so a later attempt can use them again.
    TW_TRY(auto login, request_renewed_key(*cached, endpoint, std::move(stop)));
    install_renewed_key(login);
    print_and_log(fmt::format("silent_relogin: success — user={}, tier={}", login.email, login.tier));
    if (supervisor_.kill_launcher()) {
        print_and_log("silent_relogin: killing launcher sidecar so gateway re-reads new JWT");
        log_line("silent_relogin: child.kill() returned");
    } else {
        log_line("silent_relogin: no launcher child to kill (state was None)");
    }
    log_line("silent_relogin: returning Ok(Some(NimbraLoginInfo))");
    return login;
}

// A file that cannot be written fails nothing here: the new key in the environment still serves everything else.
void Session::install_renewed_key(const NimbraLoginInfo& login) {
    log_line("silent_relogin: setting NIMBRA_API_KEY env var");
    set_key(login.token);

    const auto tier = cloud::parse_tier(login.tier);
    log_line("silent_relogin: ensure_nimbra_provider_config_for_tier({})", display_name(tier));
    // Unlike in `configure_provider`, a failure here does not stop the second write, and neither
    // failure brings the earlier key back.
    warn_on_failure(gateway::ensure_nimbra_provider_config_for_tier(config_, tier),
                    "silent_relogin",
                    "failed to write the provider entry");
    log_line("silent_relogin: replace_secret_ref_with_literal starting");
    warn_on_failure(gateway::replace_secret_ref_with_literal(config_), "silent_relogin", "failed to write the key");
    log_line("silent_relogin: replace_secret_ref_with_literal done");
    subscription_.adopt_tier(tier, "silent_relogin");
}

// Runs the renewal on the calling thread and returns only when it is over. The result goes to the
// log and the error output, not to the caller.
void Session::nimbra_401_detector(const std::string& line) {
    const auto detected = fmt::format("NIMBRA 401 detected on stdout; firing silent_relogin (line: {})",
                                      utf8::first_characters(line, kExcerptLength));
    log_line("{}", detected);
    print_error("[tidewell][launcher] {}", detected);
    log_line("NIMBRA 401 detector: entering silent_relogin()");

    const auto report = [](std::string_view outcome, std::string_view consequence) {
        print_error("[tidewell][launcher] silent_relogin {}; {}", outcome, consequence);
        log_line("NIMBRA 401 detector: silent_relogin {}", outcome);
    };
    // `result` stays in scope through the whole chain. The second branch is reached only without
    // an error, so it can look inside: a login there means success, an empty value means that
    // nothing was cached.
    if (const auto result = silent_relogin(); !result) {
        report("failed: " + result.error().text, "user must log in manually");
    } else if (const auto& login = *result) {
        report(fmt::format("succeeded for {} (tier={})", login->email, login->tier),
               "gateway will respawn with fresh JWT");
    } else {
        report("returned None (no cached creds)", "user must log in manually");
    }
    log_line("NIMBRA 401 detector: silent_relogin() returned, thread exiting");
}

// Sign-out

Result<void> Session::nimbra_logout() {
    // The order matters: the file first, as the one step that can call off the sign-out, then the
    // key in the environment, then the gateway, and the credential store at the end.
    const std::lock_guard lock(changing_);
    // A key left in the file would sign the user in again at the next start, so the sign-out ends here, undone.
    const auto restored = gateway::restore_api_key_secret_ref(config_);
    if (!restored) {
        print_error("[tidewell] nimbra_logout: could not remove the key from chat.json: {}", restored.error());
        // The file itself may have lost the key while the copy beside it kept it.
        std::ignore = gateway::replace_secret_ref_with_literal(config_);
        return fail("Still signed in: the key could not be removed from chat.json: {}", restored.error());
    }
    // False is not an error: the call went through but restored nothing. The sign-out goes on with
    // a warning.
    if (!*restored) print_error("[tidewell] nimbra_logout: WARNING — could not restore SecretRef in vavorodo.json");
    set_key(std::nullopt);
    key_invalid_ = true;

    // Not just the launcher: the gateway would go on serving with the old key. With the key gone, no launch follows.
    if (supervisor_.has_launcher()) print_error("[tidewell] nimbra_logout: killing launcher sidecar");
    warn_on_failure(supervisor_.stop_gateway(), "nimbra_logout", "failed to stop the gateway");

    // Last, because a locked store waits for the user.
    const auto cleared = clear_cached_creds(store_);
    warn_on_failure(cleared, "nimbra_logout", "failed to clear cached creds");
    if (cleared) seen_cached_creds_ = false;
    print_error("[tidewell] nimbra_logout: complete");

    // A successful removal has just reset the flag, so `cleared` holds an error whenever this is
    // reached with the flag set. A user whose credentials were never seen in the store gets no
    // error: with a store that is unavailable and no password saved, the warning above is enough.
    if (seen_cached_creds_) return context(cleared, "Signed out, but the saved password could not be removed");
    return {};
}

// Start-up

void Session::validate_nimbra_key_at_startup(std::stop_token stop) {
    // The check and the renewal each take `changing_` themselves, so this method takes no lock.
    // The stop token is copied here because the renewal still needs it.
    if (!check_stored_key(stop)) return;
    // "Stay signed in" is a promise to sign in again without the user, and the commonest need for it is a key that
    // expired while Tidewell was closed.
    const auto renewed = relogin_with_cached_creds(std::move(stop));
    // Both layers must hold: no error, and a login inside. An empty result means that nothing was
    // cached; it goes on to the message below without a log line, and the flag set by the check
    // stays up.
    if (renewed && *renewed) {
        key_invalid_ = false;
        log_line("validate_nimbra_key_at_startup: signed in again with the cached credentials");
        return;
    }
    if (!renewed) {
        log_line("validate_nimbra_key_at_startup: silent_relogin failed ({}); the user must sign in", renewed.error());
    }
    // Only now, since a user who is signed back in has not been signed out.
    print_error(
        "[tidewell] ⚠️  Your NIMBRA session has expired. Signing you out so you can sign in again and refresh it. "
        "Chat and account-synced features will not work until you do.");
    print_error("[tidewell]    (Bundled modules and the Marketplace still work offline.)");
}

// True only when the service rejected the key and it has been purged. No key, a valid key and a
// check that settled nothing all give false, and then no renewal is tried.
bool Session::check_stored_key(std::stop_token stop) {
    const std::lock_guard lock(changing_);
    const auto client = cloud::signed_in_client();
    if (!client) {
        log_line("validate_nimbra_key_at_startup: no NIMBRA key present; skipping");
        return false;
    }

    // Only the status counts, so a body that broke off is as good as a whole one.
    const auto answer = client->fetch({.path = kAccountPath, .timeout = kKeyCheckTimeout, .stop = std::move(stop)});
    // A failed fetch may still carry the response whose body broke off; without one, this stays
    // empty.
    const auto response = answer ? std::optional(*answer) : answer.error().response;
    if (response && response->status < 400) {
        log_line("validate_nimbra_key_at_startup: NIMBRA key is valid");
        key_invalid_ = false;
        return false;
    }
    // No connection, a time-out or a status such as 500 proves nothing about the key. It is kept
    // and the flag left alone, so that starting offline signs nobody out.
    if (!response || !net::is_rejected_key(response->status)) {
        log_line("validate_nimbra_key_at_startup: check inconclusive ({}); continuing", answer.error().text);
        return false;
    }
    log_line("validate_nimbra_key_at_startup: NIMBRA key is EXPIRED or REVOKED (401/403)");
    key_invalid_ = true;
    purge_dead_nimbra_key();
    return true;
}

// Expects the caller to hold `changing_`. The cached credentials are left in the store, because
// the renewal that follows at start-up signs in with them.
void Session::purge_dead_nimbra_key() {
    log_line(
        "purge_dead_nimbra_key: purging expired/revoked NIMBRA key — please sign out and sign in again to refresh your "
        "session");
    // An error and a file in which nothing was restored are treated alike. Neither stops the
    // purge, whereas a sign-out ends on an error: the service has already refused this key.
    if (gateway::restore_api_key_secret_ref(config_).value_or(false)) {
        log_line("purge_dead_nimbra_key: chat.json apiKey reset to SecretRef");
    } else {
        print_error("[tidewell] purge_dead_nimbra_key: WARNING — could not restore SecretRef in chat.json");
    }
    set_key(std::nullopt);
    log_line("purge_dead_nimbra_key: NIMBRA_API_KEY env var cleared");
    // The cached tier was learnt with the key that is now gone.
    subscription_.tiers().clear_tier_cache();
}

}  // namespace tw::account
