#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/guarded.h"
#include "pairing/error.h"
#include "pairing/records.h"
#include "pairing/registry.h"
#include "pairing/state.h"
#include "platform/path.h"

namespace tw::pairing {

struct PairingFiles {
    Path identity;

    /// Remembers the drop folder across restarts, because the registry cannot be asked for it.
    std::optional<Path> drop_folder;

    static PairingFiles in(const Path& app_data_dir);
};

/// This desktop's registration and the phones paired with it. For any thread; no lock is held during a request.
/// Whatever needs a registration fails, before any request, while there is none.
class PairingCommands {
public:
    using EventSink = std::function<void(const std::string& event, const std::string& payload_json)>;

    /// `stop` abandons every request to the registry. `tell` hears "pairing:paired" with the device's id, name and key
    /// fingerprint as soon as a phone has paired, so that the user sees a pairing that nobody asked for.
    PairingCommands(Result<PairingFiles> files,
                    cloud::ClientSource client,
                    std::stop_token stop = {},
                    EventSink tell = {});

    /// Registers a key that the caller holds. This registration ends with the process.
    PairingResult<DesktopRegistration> register_desktop(const std::string& desktop_pubkey_b64,
                                                        const std::string& fingerprint);

    /// Registers the identity file's key, creating the file when there is none. A blank `frontend_fingerprint` stands
    /// for the identity's own.
    PairingResult<DesktopRegistration> register_desktop_self(const std::string& frontend_fingerprint);

    /// Counts as registered under the identity file's id, which it returns, without asking the registry.
    PairingResult<std::optional<std::string>> restore_pairing_identity();

    /// For an identity file that cannot be read: sets it aside where `damaged_copy_of` says, and registers a new
    /// identity in its place. Phones paired with the old one must pair again.
    PairingResult<DesktopRegistration> replace_damaged_identity();

    /// Also removes the identity file, so that the next registration is a fresh one.
    PairingResult<void> unregister_desktop();

    /// Adds the phone to the registry, and gives it a new session whose secret is sealed for its key.
    PairingResult<PairingSession> initiate_pair(const std::string& phone_pubkey_b64, const std::string& device_name);

    [[nodiscard]] PairingResult<std::vector<PairedDevice>> list_paired_devices() const;
    PairingResult<void> revoke_device(const Uuid& device_id);

    /// Returns the folder as the registry answered it. An empty one turns the phones' file access off. When this
    /// desktop cannot save the new folder, the registry is given back the one before, so that the phones, this run and
    /// the next start agree, and the call fails.
    PairingResult<std::string> set_drop_folder(std::string_view folder);

    /// Counts no devices when the registry cannot be asked.
    [[nodiscard]] PairingStatus pairing_status() const;

    [[nodiscard]] std::optional<std::string> instance_id() const;
    [[nodiscard]] const DesktopRegistryClient& registry() const { return registry_; }
    PairingState& sessions() { return sessions_; }

private:
    struct Registration {
        std::string instance_id;
        std::string drop_folder;         ///< As the registry last answered it.
        std::string drop_folder_damage;  ///< Not saved: why the saved one could not be read.

        static constexpr auto kJson = json::record("Registration",
                                                   json::field("instance_id", &Registration::instance_id),
                                                   json::field("drop_folder", &Registration::drop_folder));
    };

    [[nodiscard]] PairingResult<std::string> require_instance_id() const;
    PairingResult<DesktopRegistration> register_as(const Uuid& unless_registered,
                                                   const std::string& public_key,
                                                   const std::string& fingerprint);
    /// For the next start. A file that cannot be read is first kept where `damaged_copy_of` says.
    [[nodiscard]] Result<void> save(const Registration& registration) const;
    /// As the last start saved it, with the reason when it could not be read.
    [[nodiscard]] Registration remembered(std::string id) const;

    const PairingResult<PairingFiles> files_;
    const DesktopRegistryClient registry_;
    const EventSink tell_;
    PairingState sessions_;
    Guarded<std::optional<Registration>> registration_;
};

}  // namespace tw::pairing
