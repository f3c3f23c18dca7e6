#include "base/encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/text.h"

namespace tw {
namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::uint8_t kNoSymbol = 0xFF;

/// The value of each byte in `alphabet`, kNoSymbol for the others.
constexpr std::array<std::uint8_t, 256> symbol_values(std::string_view alphabet) {
    std::array<std::uint8_t, 256> values{};
    values.fill(kNoSymbol);
    for (std::size_t value = 0; value < alphabet.size(); ++value) {
        values[static_cast<unsigned char>(alphabet[value])] = static_cast<std::uint8_t>(value);
    }
    return values;
}

/// For each place in a group of four symbols, the bits that a byte there stands for, already where they belong among
/// the group's 24; a byte that is no symbol sets a bit above them. Vaults and images run to megabytes of Base64.
using PlaceTables = std::array<std::array<std::uint32_t, 256>, 4>;
constexpr std::uint32_t kNotInGroup = 1U << 24;

struct Alphabet {
    std::array<std::uint8_t, 256> values;
    PlaceTables places;
};

constexpr Alphabet alphabet_of(std::string_view symbols) {
    Alphabet alphabet{symbol_values(symbols), {}};
    for (std::size_t place = 0; place < alphabet.places.size(); ++place) {
        for (std::size_t byte = 0; byte < alphabet.values.size(); ++byte) {
            const std::uint32_t value = alphabet.values[byte];
            alphabet.places[place][byte] = value == kNoSymbol ? kNotInGroup : value << (18 - 6 * place);
        }
    }
    return alphabet;
}

constexpr Alphabet kBase64Alphabet = alphabet_of(kBase64);
constexpr Alphabet kBase64UrlAlphabet = alphabet_of(kBase64Url);

Result<std::string> decode_unpadded(std::string_view text, const Alphabet& alphabet) {
    // Written in place, which appending a byte at a time would spend most of its time on.
    std::string bytes(text.size() * 3 / 4, '\0');
    // Through plain pointers: a store through the string's own would make the compiler read its address again.
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    std::size_t offset = 0;
    // Four symbols at a time make three whole bytes; the symbols of a last part that is shorter follow one by one.
    const auto& places = alphabet.places;
    for (; offset + 4 <= text.size(); offset += 4, out += 3) {
        const auto bits =
            places[0][in[offset]] | places[1][in[offset + 1]] | places[2][in[offset + 2]] | places[3][in[offset + 3]];
        if ((bits & kNotInGroup) != 0) break;
        out[0] = static_cast<unsigned char>(bits >> 16);
        out[1] = static_cast<unsigned char>(bits >> 8);
        out[2] = static_cast<unsigned char>(bits);
    }
    auto written = static_cast<std::size_t>(out - reinterpret_cast<unsigned char*>(bytes.data()));
    std::uint32_t bits = 0;
    int bit_count = 0;
    for (; offset < text.size(); ++offset) {
        const auto value = alphabet.values[in[offset]];
        if (value == kNoSymbol) return fail("invalid Base64 symbol at offset {}", offset);
        bits = (bits << 6) | value;
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            bytes[written++] = static_cast<char>(bits >> bit_count);
            bits &= (1U << bit_count) - 1;
        }
    }
    if (bit_count == 6 || bits != 0) return fail("invalid last Base64 symbol");
    bytes.resize(written);
    return bytes;
}

}  // namespace

std::string hex_encode(std::string_view bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::optional<std::string> hex_decode(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (; !text.empty(); text.remove_prefix(2)) {
        const auto byte = parse_integer<std::uint8_t>(text.substr(0, 2), 16);
        if (!byte) return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

std::string base64_encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            group = (group << 8) | (i < count ? static_cast<unsigned char>(bytes[at + i]) : 0U);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            text += i <= count ? kBase64[(group >> (18 - 6 * i)) & 0x3F] : '=';
        }
    }
    return text;
}

Result<std::string> base64_decode(std::string_view text) {
    const auto symbols = trim_end(text, "=");
    TW_TRY(auto bytes, decode_unpadded(symbols, kBase64Alphabet));
    if (text.size() % 4 != 0 || text.size() - symbols.size() > 2) return fail("invalid Base64 padding");
    return bytes;
}

Result<std::string> base64url_decode(std::string_view text) {
    return decode_unpadded(trim_end(text, "="), kBase64UrlAlphabet);
}

std::string percent_encode(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        if (is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return encoded;
}

}  // namespace tw
