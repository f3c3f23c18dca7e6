#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/record.h"

/// What the pairing commands answer.
namespace tw::pairing {

/// What a paired phone may do.
enum class Capability : std::uint8_t {
    Chat,
    Sessions,
    ListModules,
    InvokeModules,
    VoicePassthrough,
    ReadFiles,
    WriteFiles,
};

constexpr auto json_names(Capability /*unused*/) {
    return json::names("chat",
                       "sessions:rw",
                       "modules:list",
                       "modules:invoke",
                       "voice:passthrough",
                       "filesystem:read",
                       "filesystem:write");
}

/// Every pairing grants all of them.
inline std::vector<Capability> all_capabilities() {
    using enum Capability;
    return {Chat, Sessions, ListModules, InvokeModules, VoicePassthrough, ReadFiles, WriteFiles};
}

struct DesktopRegistration {
    std::string instance_id;
    std::string desktop_pubkey_b64;
    std::string fingerprint;
    std::vector<Capability> capabilities;
    std::string drop_folder;

    static constexpr auto kJson =
        json::record("DesktopRegistration",
                     json::field("instance_id", &DesktopRegistration::instance_id),
                     json::field("desktop_pubkey_b64", &DesktopRegistration::desktop_pubkey_b64),
                     json::field("fingerprint", &DesktopRegistration::fingerprint),
                     json::field("capabilities", &DesktopRegistration::capabilities),
                     json::field("drop_folder", &DesktopRegistration::drop_folder));
};

struct PairingSession {
    std::string session_id;
    std::string ephemeral_pub_b64;
    std::string encrypted_secret_b64;
    std::vector<Capability> capabilities;
    std::uint64_t expires_at_unix = 0;

    static constexpr auto kJson =
        json::record("PairingSession",
                     json::field("session_id", &PairingSession::session_id),
                     json::field("ephemeral_pub_b64", &PairingSession::ephemeral_pub_b64),
                     json::field("encrypted_secret_b64", &PairingSession::encrypted_secret_b64),
                     json::field("capabilities", &PairingSession::capabilities),
                     json::field("expires_at_unix", &PairingSession::expires_at_unix));
};

struct PairedDevice {
    Uuid device_id;
    std::string device_name;
    std::string phone_pubkey_b64;  ///< Despite its name, the key's fingerprint: the registry never sees the key.
    std::uint64_t paired_at_unix = 0;
    std::uint64_t last_seen_at_unix = 0;

    static constexpr auto kJson = json::record("PairedDevice",
                                               json::field("device_id", &PairedDevice::device_id),
                                               json::field("device_name", &PairedDevice::device_name),
                                               json::field("phone_pubkey_b64", &PairedDevice::phone_pubkey_b64),
                                               json::field("paired_at_unix", &PairedDevice::paired_at_unix),
                                               json::field("last_seen_at_unix", &PairedDevice::last_seen_at_unix));
};

struct PairingStatus {
    bool registered = false;
    std::string instance_id;
    std::uint64_t active_session_count = 0;
    std::uint64_t paired_device_count = 0;
    std::string drop_folder;

    /// Why the identity file cannot be read, while that keeps this desktop from being registered; else empty.
    std::string identity_damage;
    /// Why the saved drop folder could not be read at the start, until a folder is saved again; else empty.
    std::string drop_folder_damage;

    static constexpr auto kJson =
        json::record("PairingStatus",
                     json::field("registered", &PairingStatus::registered),
                     json::field("instance_id", &PairingStatus::instance_id),
                     json::field("active_session_count", &PairingStatus::active_session_count),
                     json::field("paired_device_count", &PairingStatus::paired_device_count),
                     json::field("drop_folder", &PairingStatus::drop_folder),
                     json::field("identity_damage", &PairingStatus::identity_damage),
                     json::field("drop_folder_damage", &PairingStatus::drop_folder_damage));
};

}  // namespace tw::pairing
