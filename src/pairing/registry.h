#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/client.h"
#include "pairing/error.h"
#include "pairing/records.h"

namespace tw::pairing {

/// The cloud's registry of desktops and of the phones paired with them. Each operation is one blocking request, as
/// whoever is signed in at that moment. For any thread.
class DesktopRegistryClient {
public:
    /// `stop` abandons every request.
    DesktopRegistryClient(cloud::ClientSource client, std::stop_token stop);

    /// Returns the drop folder that the registry holds.
    [[nodiscard]] PairingResult<std::string> put_desktop(std::string_view instance_id,
                                                         std::string_view name,
                                                         std::string_view public_key,
                                                         std::string_view fingerprint) const;
    [[nodiscard]] PairingResult<void> delete_desktop(std::string_view instance_id) const;

    /// Fails unless the registry answers with the same device id.
    [[nodiscard]] PairingResult<void> post_paired_device(std::string_view instance_id,
                                                         const Uuid& device_id,
                                                         std::string_view name,
                                                         std::string_view fingerprint) const;

    /// A value that is missing or of the wrong kind reads as empty, nil or 0.
    [[nodiscard]] PairingResult<std::vector<PairedDevice>> get_paired_devices(std::string_view instance_id) const;
    [[nodiscard]] PairingResult<void> delete_paired_device(std::string_view instance_id, const Uuid& device_id) const;

    /// Without a `tailnet_url`, the desktop is reached through the cloud's relay.
    [[nodiscard]] PairingResult<void> put_heartbeat(std::string_view instance_id,
                                                    const std::optional<std::string>& tailnet_url) const;

    /// Returns the drop folder that the registry holds afterwards.
    [[nodiscard]] PairingResult<std::string> put_drop_folder(std::string_view instance_id,
                                                             std::string_view folder) const;

private:
    [[nodiscard]] PairingResult<std::string> send(std::string method,
                                                  std::string path,
                                                  std::optional<std::string> body = {}) const;

    cloud::ClientSource client_;
    std::stop_token stop_;
};

}  // namespace tw::pairing
