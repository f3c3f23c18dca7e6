#include "crypto/secret_bytes.h"

#include <openssl/crypto.h>

namespace tw::crypto {

SecretBytes::~SecretBytes() {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

}  // namespace tw::crypto
