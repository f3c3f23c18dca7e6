#pragma once

#include <string>

#include "base/result.h"
#include "gateway/config_file.h"

namespace tw::gateway {

/// What the provider entry holds at present.
struct ProviderStatus {
    bool has_key = false;  ///< A literal key; a reference to the environment does not count.
    std::string endpoint;  ///< As stored; empty when there is none.
};

ProviderStatus provider_status(const ConfigFile& config);

/// Writes `NIMBRA_API_KEY` into the provider entry, where a running gateway finds it. Fails unless it is there
/// afterwards.
Result<void> replace_secret_ref_with_literal(ConfigFile& config);

/// Puts the reference to `NIMBRA_API_KEY` in place of the key, and blanks the key in a damaged file and in the kept
/// copy of one. True when the reference is in place afterwards; an error when the key may still be on disk.
Result<bool> restore_api_key_secret_ref(ConfigFile& config);

/// Copies the stored key into `NIMBRA_API_KEY` when that is blank. True when it did.
bool publish_env_key_from_chat_json(const ConfigFile& config);

}  // namespace tw::gateway
