#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "account/login_request.h"
#include "account/subscription.h"
#include "gateway/supervisor.h"

namespace tw::account {

/// Puts the user's key into the environment and the gateway's configuration, and takes it out again. One change runs
/// at a time, so that a request in flight cannot undo a sign-out.
class Session {
public:
    /// `key_invalid` is set while the key was rejected at start-up or withdrawn by a sign-out, with no sign-in since.
    Session(gateway::ConfigFile& config,
            gateway::Supervisor& supervisor,
            Subscription& subscription,
            platform::CredentialStore& store,
            std::atomic<bool>& key_invalid);

    /// `listener` is called after each change of the key in the environment. Set it before any other call.
    void on_key_change(std::function<void()> listener) { on_key_change_ = std::move(listener); }

    /// With `remember`, caches the credentials for `silent_relogin`; without, removes any that are cached.
    Result<NimbraLoginInfo> nimbra_login(const std::string& email, const std::string& password, bool remember);

    /// Signs in again with the cached credentials. Empty when there are none.
    Result<std::optional<NimbraLoginInfo>> silent_relogin() { return relogin_with_cached_creds({}); }

    /// Fails, still signed in, when the key cannot be taken out of the gateway's configuration. Otherwise takes every
    /// step, and then fails if the cached credentials are known to be still stored.
    Result<void> nimbra_logout();

    /// Answers a `line` of the gateway's output that reports a rejected key. The outcome is only logged.
    void nimbra_401_detector(const std::string& line);

    /// Asks the service once about the stored key, and removes it if it is rejected; then signs in again when the
    /// credentials are cached. No answer changes nothing; `stop` abandons the requests.
    void validate_nimbra_key_at_startup(std::stop_token stop);

private:
    /// True when the key was rejected and removed.
    bool check_stored_key(std::stop_token stop);
    /// `silent_relogin`, whose request `stop` abandons.
    Result<std::optional<NimbraLoginInfo>> relogin_with_cached_creds(std::stop_token stop);
    void set_key(const std::optional<std::string>& key);
    Result<std::string_view> install_key(const NimbraLoginInfo& login);
    Result<std::string_view> configure_provider(const NimbraLoginInfo& login);
    void update_cached_creds(const NimbraLoginInfo& login, const std::string& password, bool remember);
    void install_renewed_key(const NimbraLoginInfo& login);
    void purge_dead_nimbra_key();

    gateway::ConfigFile& config_;
    gateway::Supervisor& supervisor_;
    Subscription& subscription_;
    platform::CredentialStore& store_;
    std::atomic<bool>& key_invalid_;
    std::function<void()> on_key_change_;

    std::mutex changing_;
    bool seen_cached_creds_ = false;  ///< Tells a store that will not let go of them from a desktop that has no store.
};

}  // namespace tw::account
