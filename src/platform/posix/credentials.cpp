#include "platform/credentials.h"

#include <libsecret/secret.h>

namespace tw::platform {
namespace {

template <class T>
using Object = std::unique_ptr<T, decltype([](T* object) { g_object_unref(object); })>;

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

/// A lookup that could not unlock the keyring answers just like one that found nothing. A search does not: it lists
/// locked entries too. Whether a locked keyring's list is complete is not promised, so that counts as locked as well.
Result<void> confirm_absent(const CredentialName& name) {
    GError* error = nullptr;
    GList* found = secret_password_search_sync(&kSchema,
                                               SECRET_SEARCH_ALL,
                                               nullptr,
                                               &error,
                                               "service",
                                               name.service.c_str(),
                                               "username",
                                               name.user.c_str(),
                                               nullptr);
    const bool exists = found != nullptr;
    g_list_free_full(found, g_object_unref);
    TW_CHECK(to_result(error));
    if (exists) return fail("the keyring is locked");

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
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(
            &kSchema, nullptr, &error, "service", name.service.c_str(), "username", name.user.c_str(), nullptr);
        TW_CHECK(to_result(error));
        if (found == nullptr) {
            TW_CHECK(confirm_absent(name));
            return std::nullopt;
        }
        std::string secret(found);
        secret_password_free(found);
        return secret;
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
