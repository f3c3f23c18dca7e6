/*
 * Picks a user's id out of a JSON Web Token by decoding its second dot-separated part as JSON and
 * trying three claim names in turn; a failed step gives an empty string.
 */
#include "cloud/account.h"

#include "base/encoding.h"
#include "base/json.h"
#include "base/text.h"

namespace tw::cloud {
namespace {

/// Ends at the first "=", and drops the bits that do not fill a byte, whatever they are.
Result<std::string> decode_payload(std::string_view part) {
    std::string digits(part.substr(0, part.find('=')));
    const auto size = digits.size() * 6 / 8;
    // Zero digits fill the last group of four. Six digits hold 4 whole bytes: they grow to 8
    // digits, decode to 6 bytes and are cut back to 4.
    digits.append((4 - (digits.size() % 4)) % 4, 'A');
    return base64url_decode(digits).map([&](const std::string& bytes) { return bytes.substr(0, size); });
}

}  // namespace

std::string user_id_from_jwt(std::string_view token) {
    const auto parts = split(token, '.');
    if (parts.size() < 2) return {};
    const auto claims = decode_payload(parts[1]).and_then(json::parse_json_value);
    if (!claims) return {};
    for (const auto* name : {"sub", "user_id", "uid"}) {
        const auto* claim = json::find(*claims, {name});
        if (claim == nullptr) continue;
        if (const auto number = json::from_value<std::int64_t>(*claim)) return std::to_string(*number);
        // An empty or non-text claim does not end the search: the next name is tried.
        if (auto text = json::from_value<std::string>(*claim).value_or(""); !text.empty()) return text;
    }
    return {};
}

}  // namespace tw::cloud
