#include "pairing/commands.h"

#include "base/encoding.h"
#include "base/json.h"
#include "base/text.h"
#include "base/time.h"
#include "crypto/hash.h"
#include "crypto/key_agreement.h"
#include "crypto/random.h"
#include "pairing/identity.h"
#include "pairing/sealing.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::pairing {
namespace {

using Kind = PairingError::Kind;

constexpr std::uint64_t kSessionLifetime = 30ULL * 24 * 60 * 60;
constexpr std::size_t kSessionIdSize = 16;
constexpr std::size_t kSessionSecretSize = 32;

std::string default_device_name() {
    const auto name = platform::get_env("HOSTNAME").value_or("");
    return name.empty() ? "Tidewell Desktop" : name;
}

std::string phone_key_fingerprint(std::string_view key) {
    return crypto::sha256_hex(key).substr(0, 16);
}

Result<std::string> decode_phone_key(std::string_view text) {
    if (text.empty()) return fail("phone_pubkey_b64 is empty");
    TW_TRY(auto key, context(base64_decode(text), "phone_pubkey_b64 not base64"));
    if (key.size() != crypto::kX25519KeySize) return fail("phone_pubkey must be 32 bytes, got {}", key.size());
    return key;
}

PairingResult<std::optional<Identity>> stored_identity(const Path& file) {
    return classify(Kind::Storage, context(load_identity(file), "pairing identity file is corrupt"));
}

PairingResult<Identity> stored_or_new_identity(const Path& file) {
    TW_TRY(auto stored, stored_identity(file));
    if (stored) return std::move(*stored);
    return classify(Kind::Storage, context(create_identity(file), "could not create pairing identity"));
}

Result<void> remove_files(const PairingFiles& files) {
    if (files.drop_folder) TW_CHECK(platform::remove_file(*files.drop_folder));
    TW_CHECK(platform::remove_file(files.identity));
    return {};
}

}  // namespace

PairingFiles PairingFiles::in(const Path& app_data_dir) {
    const auto identity = identity_file_in(app_data_dir);
    return {identity, identity.parent_path() / "drop_folder.json"};
}

PairingCommands::PairingCommands(Result<PairingFiles> files,
                                 cloud::ClientSource client,
                                 std::stop_token stop,
                                 EventSink tell)
    : files_(classify(Kind::NoDataFolder, std::move(files))),
      registry_(std::move(client), std::move(stop)),
      tell_(std::move(tell)) {}

// The desktop

PairingResult<DesktopRegistration> PairingCommands::register_desktop(const std::string& desktop_pubkey_b64,
                                                                     const std::string& fingerprint) {
    if (desktop_pubkey_b64.empty()) return failure(Kind::InvalidInput, "desktop_pubkey_b64 is empty");
    if (fingerprint.empty()) return failure(Kind::InvalidInput, "fingerprint is empty");
    return register_as(crypto::random_uuid(), desktop_pubkey_b64, fingerprint);
}

PairingResult<DesktopRegistration> PairingCommands::register_desktop_self(const std::string& frontend_fingerprint) {
    TW_CHECK(files_);
    TW_TRY(const auto identity, stored_or_new_identity(files_->identity));
    return register_as(identity.instance_id,
                       identity.desktop_pubkey_b64,
                       is_blank(frontend_fingerprint) ? identity.fingerprint : frontend_fingerprint);
}

PairingResult<DesktopRegistration> PairingCommands::register_as(const Uuid& unless_registered,
                                                                const std::string& public_key,
                                                                const std::string& fingerprint) {
    const auto id = instance_id().value_or(unless_registered.text());
    TW_TRY(const auto drop_folder, registry_.put_desktop(id, default_device_name(), public_key, fingerprint));
    const Registration registration{id, drop_folder};
    // The registration itself has succeeded, and the next one gives the drop folder again.
    if (const auto saved = save(registration); !saved) {
        platform::print_error("[tidewell] could not remember the drop folder: {}", saved.error());
    }
    registration_.exchange(registration);
    return DesktopRegistration{id, public_key, fingerprint, all_capabilities(), drop_folder};
}

PairingResult<DesktopRegistration> PairingCommands::replace_damaged_identity() {
    TW_CHECK(files_);
    const auto& file = files_->identity;
    if (stored_identity(file)) return failure(Kind::InvalidInput, "the pairing identity is not damaged");
    // Kept, as whatever of the old key can still be read is the user's to judge.
    TW_CHECK(classify(Kind::Storage,
                      context(platform::rename_path(file, damaged_copy_of(file)),
                              "could not set the damaged pairing identity aside")));
    platform::print_error("[tidewell] set the damaged pairing identity aside as {}", to_text(damaged_copy_of(file)));
    return register_desktop_self("");
}

PairingResult<std::optional<std::string>> PairingCommands::restore_pairing_identity() {
    TW_CHECK(files_);
    TW_TRY(const auto identity, stored_identity(files_->identity));
    if (!identity) return std::nullopt;
    auto id = identity->instance_id.text();
    registration_.exchange(remembered(id));
    return id;
}

PairingResult<void> PairingCommands::unregister_desktop() {
    TW_TRY(const auto id, require_instance_id());
    if (auto deleted = registry_.delete_desktop(id); !deleted && deleted.error().status != 404) return deleted;
    sessions_.clear_sessions(id);
    // While the identity file stays, the next start would be registered again; so does this run, for another try.
    if (files_) TW_CHECK(classify(Kind::Storage, context(remove_files(*files_), "could not remove pairing identity")));
    registration_.exchange(std::nullopt);
    return {};
}

PairingResult<std::string> PairingCommands::set_drop_folder(std::string_view folder) {
    TW_TRY(const auto id, require_instance_id());
    const auto before = registration_.copy().value_or(Registration{id}).drop_folder;
    TW_TRY(auto answered, registry_.put_drop_folder(id, trim(folder)));
    const Registration changed{id, answered};
    if (const auto saved = save(changed); !saved) {
        // Unsaved, the change would be forgotten at the next start while the phones kept it.
        const auto shown = [](const std::string& text) { return text.empty() ? "none" : text; };
        const auto given_back = registry_.put_drop_folder(id, before);
        if (!given_back) {
            return failure(Kind::Storage,
                           fmt::format("the registry has the drop folder {}, but it could not be saved here: {}; nor "
                                       "could the registry be given back the one before ({}): {}",
                                       shown(answered),
                                       saved.error(),
                                       shown(before),
                                       given_back.error().text));
        }
        return failure(Kind::Storage,
                       fmt::format("the drop folder stays {}, because {} could not be saved here: {}",
                                   shown(before),
                                   shown(answered),
                                   saved.error()));
    }
    registration_.exchange(changed);
    return answered;
}

PairingStatus PairingCommands::pairing_status() const {
    PairingStatus status{.active_session_count = sessions_.active_session_count(unix_seconds())};
    if (const auto registration = registration_.copy()) {
        const auto devices = registry_.get_paired_devices(registration->instance_id);
        status.registered = true;
        status.instance_id = registration->instance_id;
        status.paired_device_count = devices ? devices->size() : 0;
        status.drop_folder = registration->drop_folder;
        status.drop_folder_damage = registration->drop_folder_damage;
    } else if (files_) {
        // Else the panel would offer a registration that can only fail.
        if (const auto stored = stored_identity(files_->identity); !stored)
            status.identity_damage = stored.error().detail;
    }
    return status;
}

// Its phones

PairingResult<PairingSession> PairingCommands::initiate_pair(const std::string& phone_pubkey_b64,
                                                             const std::string& device_name) {
    TW_TRY(const auto id, require_instance_id());
    TW_TRY(const auto phone_key, classify(Kind::InvalidInput, decode_phone_key(phone_pubkey_b64)));
    if (device_name.empty()) return failure(Kind::InvalidInput, "device_name is empty");

    // Sealed first, so that a key that is refused leaves no device in the registry. The session's id is the salt.
    const auto salt = crypto::random_bytes(kSessionIdSize);
    crypto::SecretBytes secret(crypto::random_bytes(kSessionSecretSize));
    TW_TRY(const auto sealed, classify(Kind::Crypto, pairing_seal_secret(phone_key, salt, secret.view())));

    const auto device_id = crypto::random_uuid();
    const auto fingerprint = phone_key_fingerprint(phone_key);
    TW_CHECK(registry_.post_paired_device(id, device_id, device_name, fingerprint));

    const auto session_id = hex_encode(salt);
    SessionEntry entry{session_id, id, device_id, device_name, all_capabilities(), std::move(secret)};
    TW_TRY(const auto expiry,
           classify(Kind::Storage, sessions_.insert_session(std::move(entry), kSessionLifetime, unix_seconds())));
    if (tell_) {
        const json::Value paired = {
            {"device_id", device_id.text()}, {"device_name", device_name}, {"fingerprint", fingerprint}};
        tell_("pairing:paired", json::compact(paired));
    }
    return PairingSession{
        session_id, sealed.ephemeral_pub_b64, sealed.encrypted_secret_b64, all_capabilities(), expiry};
}

PairingResult<std::vector<PairedDevice>> PairingCommands::list_paired_devices() const {
    TW_TRY(const auto id, require_instance_id());
    return registry_.get_paired_devices(id);
}

PairingResult<void> PairingCommands::revoke_device(const Uuid& device_id) {
    TW_TRY(const auto id, require_instance_id());
    TW_CHECK(registry_.delete_paired_device(id, device_id));
    sessions_.remove_device_sessions(device_id);
    return {};
}

// What is known of the registration

std::optional<std::string> PairingCommands::instance_id() const {
    const auto registration = registration_.copy();
    if (!registration) return std::nullopt;
    return registration->instance_id;
}

PairingResult<std::string> PairingCommands::require_instance_id() const {
    if (auto id = instance_id()) return std::move(*id);
    return failure(Kind::NotRegistered, "desktop is not registered yet (call tw_register_desktop first)");
}

Result<void> PairingCommands::save(const Registration& registration) const {
    if (!files_ || !files_->drop_folder) return {};
    const auto& file = *files_->drop_folder;
    // What cannot be read may still be what the user wants back, and the new content would take its place.
    TW_TRY(const auto before, platform::read_if_present(file));
    if (before && !json::parse<Registration>(*before)) {
        const auto copy = damaged_copy_of(file);
        TW_CHECK(context(platform::replace_file(copy, *before), "could not keep the damaged " + to_text(file)));
        platform::print_error("[tidewell] kept the damaged {} as {}", to_text(file), to_text(copy));
    }
    return platform::replace_file(file, json::pretty(registration));
}

PairingCommands::Registration PairingCommands::remembered(std::string id) const {
    Registration registration{std::move(id)};
    if (!files_->drop_folder) return registration;
    const auto& file = *files_->drop_folder;
    const auto saved = platform::read_if_present(file).and_then([](std::optional<std::string> text) {
        return text ? json::parse<Registration>(*text).map([](Registration read) { return std::optional(read); })
                    : Result<std::optional<Registration>>(std::nullopt);
    });
    if (!saved) {
        registration.drop_folder_damage = saved.error().text;
        platform::print_error("[tidewell] could not read {}: {}", to_text(file), saved.error());
    } else if (*saved && (*saved)->instance_id == registration.instance_id) {
        registration.drop_folder = (*saved)->drop_folder;
    }
    return registration;
}

}  // namespace tw::pairing
