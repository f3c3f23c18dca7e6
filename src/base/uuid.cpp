/*
 * Reads UUIDs from their usual spellings into 16 raw bytes and writes them back in one canonical
 * form, which `parse` also uses to check the hyphens.
 */
#include "base/uuid.h"

#include <array>

#include "base/encoding.h"
#include "base/text.h"

namespace tw {
namespace {

// Positions in the finished text, in ascending order, since each insertion shifts what follows.
constexpr std::array<std::size_t, 4> kHyphens = {8, 13, 18, 23};

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() == 38 && text.starts_with('{') && text.ends_with('}')) text = text.substr(1, 36);
    if (text.size() == 45 && text.starts_with("urn:uuid:")) text.remove_prefix(9);

    auto bytes = hex_decode(replace_all(text, "-", ""));
    if (!bytes || bytes->size() != 16) return std::nullopt;
    Uuid uuid(std::move(*bytes));
    // The decoding above ignored where hyphens stood; comparing with the canonical text refuses
    // misplaced ones.
    if (text.size() != 32 && !equals_ignoring_case(text, uuid.text())) return std::nullopt;
    return uuid;
}

Uuid Uuid::from_bytes(std::string bytes, int version) {
    bytes.resize(16);
    // The version fills the upper half of byte 6; the next line sets the top bits of byte 8 to 10,
    // the RFC variant.
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | (version << 4));
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    return Uuid(std::move(bytes));
}

std::string Uuid::text() const {
    auto text = hex_encode(bytes_);
    for (const auto at : kHyphens) {
        text.insert(at, 1, '-');
    }
    return text;
}

}  // namespace tw
