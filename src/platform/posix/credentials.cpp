#include "platform/credentials.h"

#include <libsecret/secret.h>

namespace tw::platform {
namespace {

template <class T>
using Object = std::unique_ptr<T, decltype([](T* object) { g_object_unref(object); })>;
using Items = std::unique_ptr<GList, decltype([](GList* items) { g_list_free_full(items, g_object_unref); })>;
/// Clears the secret as it goes.
using Value = std::unique_ptr<SecretValue, decltype([](SecretValue* value) { secret_value_unref(value); })>;

// Matched by attributes alone, so that the entries of other programs, such as the command-line client, are found.
constexpr SecretSchema kSchema = {
    "org.freedesktop.Secret.Generic",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"username", SECRET_SCHEMA_ATTRIBUTE_STRING}},
};

/// Takes over `error`.
Result<void> to_result(GError* error) {
    if (error == nullptr) return {};
    auto failure = fail(error->message);
    g_error_free(error);
    return failure;
}

/// The entries of this name, those that are locked too.
Result<Items> search(const CredentialName& name, SecretSearchFlags flags) {
    GError* error = nullptr;
    Items found(secret_password_search_sync(
        &kSchema, flags, nullptr, &error, "service", name.service.c_str(), "username", name.user.c_str(), nullptr));
    TW_CHECK(to_result(error));
    return found;
}

/// A keyring that could not be unlocked may leave out what it holds, just as if it held nothing. Whether a locked
/// keyring's list is complete is not promised, so that counts as locked as well.
Result<void> confirm_absent(const CredentialName& name) {
    TW_TRY(const auto found, search(name, SECRET_SEARCH_ALL));
    if (found) return fail("the keyring is locked");

    GError* error = nullptr;
    const Object<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
    TW_CHECK(to_result(error));
    const Object<SecretCollection> keyring(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
    TW_CHECK(to_result(error));
    if (!keyring || secret_collection_get_locked(keyring.get()) == FALSE) return {};

    // Nothing was found, so nothing has asked the user to unlock it yet.
    GList keyrings{keyring.get(), nullptr, nullptr};
    const int unlocked = secret_service_unlock_sync(service.get(), &keyrings, nullptr, nullptr, &error);
    TW_CHECK(to_result(error));
    if (unlocked < 1) return fail("the keyring is locked");
    return {};
}

class SecretServiceStore final : public CredentialStore {
public:
    Result<std::optional<std::string>> read(const CredentialName& name) override {
        // Not `secret_password_lookup_sync`, which in libsecret 0.20 never frees the D-Bus answer that brought the
        // secret: a kilobyte for each read, holding the secret as it travelled.
        TW_TRY(const auto found, search(name, SECRET_SEARCH_UNLOCK));
        if (!found) {
            TW_CHECK(confirm_absent(name));
            return std::nullopt;
        }
        auto* item = found.get()->data;
        const bool locked = SECRET_IS_ITEM(item) && secret_item_get_locked(SECRET_ITEM(item)) != FALSE;
        if (locked) return fail("the keyring is locked");
        GError* error = nullptr;
        const Value value(secret_retrievable_retrieve_secret_sync(SECRET_RETRIEVABLE(item), nullptr, &error));
        TW_CHECK(to_result(error));
        const gchar* text = value ? secret_value_get_text(value.get()) : nullptr;
        if (text == nullptr) return fail("the keyring's entry {} ({}) holds no text", name.service, name.user);
        return std::string(text);
    }

    Result<void> write(const CredentialName& name, const std::string& secret) override {
        if (secret.find('\0') != std::string::npos) return fail("a secret cannot hold a NUL byte");
        GError* error = nullptr;
        const auto label = fmt::format("{} ({})", name.service, name.user);
        const bool stored = secret_password_store_sync(&kSchema,
                                                       SECRET_COLLECTION_DEFAULT,
                                                       label.c_str(),
                                                       secret.c_str(),
                                                       nullptr,
                                                       &error,
                                                       "service",
                                                       name.service.c_str(),
                                                       "username",
                                                       name.user.c_str(),
                                                       nullptr) != FALSE;
        TW_CHECK(to_result(error));
        if (!stored) return fail("the keyring is locked");
        return {};
    }

    Result<void> remove(const CredentialName& name) override {
        // Clearing passes over locked entries in silence; reading first unlocks them, or fails.
        TW_TRY(const auto present, read(name));
        if (!present) return {};
        GError* error = nullptr;
        secret_password_clear_sync(
            &kSchema, nullptr, &error, "service", name.service.c_str(), "username", name.user.c_str(), nullptr);
        return to_result(error);
    }
};

}  // namespace

std::unique_ptr<CredentialStore> system_credential_store() {
    return std::make_unique<SecretServiceStore>();
}

}  // namespace tw::platform
