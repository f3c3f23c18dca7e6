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
    // The registration itself has succeeded, and the next one gives the drop folder again.
    if (const auto saved = remember({id, drop_folder}); !saved) {
        platform::print_error("[tidewell] could not remember the drop folder: {}", saved.error());
    }
    return DesktopRegistration{id, public_key, fingerprint, all_capabilities(), drop_folder};
}

PairingResult<std::optional<std::string>> PairingCommands::restore_pairing_identity() {
    TW_CHECK(files_);
    TW_TRY(const auto identity, stored_identity(files_->identity));
    if (!identity) return std::nullopt;
    auto id = identity->instance_id.text();
    registration_.exchange(Registration{id, remembered_drop_folder(id)});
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
    TW_TRY(auto answered, registry_.put_drop_folder(id, trim(folder)));
    // Unsaved, the change would be forgotten at the next start: the registry has it, but this desktop would not.
    const auto note = fmt::format("the registry has the drop folder {}, but it could not be saved here", answered);
    TW_CHECK(classify(Kind::Storage, context(remember({id, answered}), note)));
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

Result<void> PairingCommands::remember(const Registration& registration) {
    registration_.exchange(registration);
    if (!files_ || !files_->drop_folder) return {};
    return platform::replace_file(*files_->drop_folder, json::pretty(registration));
}

std::string PairingCommands::remembered_drop_folder(std::string_view id) const {
    if (!files_->drop_folder) return {};
    const auto saved = platform::read_file(*files_->drop_folder).and_then(json::parse<Registration>);
    return saved && saved->instance_id == id ? saved->drop_folder : "";
}

}  // namespace tw::pairing
