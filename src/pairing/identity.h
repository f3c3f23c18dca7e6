#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/uuid.h"
#include "crypto/secret_bytes.h"
#include "platform/path.h"

namespace tw::pairing {

/// The desktop's long-lived name in the registry, and its X25519 key pair.
struct Identity {
    Uuid instance_id;
    std::string desktop_pubkey_b64;
    crypto::SecretBytes desktop_secret_key;
    std::string fingerprint;
    std::uint64_t created_at_unix = 0;
};

/// The identity file that the desktop and `tidewell-pair` share.
Path identity_file_in(const Path& app_data_dir);

/// For comparing by eye: three groups of six hexadecimal digits.
std::string key_fingerprint(std::string_view public_key);

/// A new identity, in memory only.
Identity generate_identity();

/// A new identity, saved to `file`.
Result<Identity> create_identity(const Path& file);

/// Where a damaged identity file is set aside.
Path damaged_copy_of(const Path& file);

/// Empty only when there is no such file. One in the older layout, or with a short fingerprint, is rewritten; one that
/// cannot be read is an error and stays as it is.
Result<std::optional<Identity>> load_identity(const Path& file);

}  // namespace tw::pairing
