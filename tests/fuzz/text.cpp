/*
 * Runs arbitrary bytes through the text helpers and states laws that need no expected values:
 * repairing gives valid UTF-8, decoding undoes encoding, and what a parser accepts can be written
 * and read again. The three groups of checks are independent and share no state.
 */
#include "base/text.h"

#include "base/encoding.h"
#include "base/time.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "fuzz/fuzz.h"

namespace tw::fuzz {
namespace {

void check_utf8(std::string_view input) {
    const auto text = utf8::lossy(input);
    REQUIRE(utf8::is_valid(text));
    REQUIRE(utf8::is_valid(input) == (text == input));
    // Length counts broken input as if it had been repaired first, so both calls must agree on how
    // many replacements there are.
    REQUIRE(utf8::length(input) == utf8::length(text));
    // Half the size can fall inside a multi-byte character, which the cut must not split.
    REQUIRE(utf8::is_valid(utf8::first_bytes(text, input.size() / 2)));
    REQUIRE(utf8::is_valid(utf8::to_lower(input)));
    REQUIRE(utf8::is_valid(trim(text)));
    REQUIRE(trim(trim(input)) == trim(input));
}

void check_encodings(std::string_view input) {
    REQUIRE(base64_decode(base64_encode(input)) == input);
    // A decoder that ignored leftover bits would fail here: "QR==" would give the same byte as
    // "QQ==", but encode back to "QQ==".
    if (const auto bytes = base64_decode(input)) REQUIRE(base64_encode(*bytes) == input);
    if (const auto bytes = base64url_decode(input)) REQUIRE(bytes->size() <= input.size());
    // Either case is accepted, while the encoder writes lower case.
    if (const auto bytes = hex_decode(input)) REQUIRE(hex_encode(*bytes) == ascii_lower(input));
    if (const auto id = Uuid::parse(input)) REQUIRE(Uuid::parse(id->text()) == id);
}

void check_times(std::string_view input) {
    if (const auto day = parse_date(input)) REQUIRE(format_date(*day) == input);
    if (const auto instant = parse_rfc3339(input)) {
        // An offset can move a moment out of the four-digit years.
        const bool at_an_end = input.starts_with("0000-01-01") || input.starts_with("9999-12-31");
        // Six fraction digits must carry everything the parser kept, or the instant read back
        // would differ.
        REQUIRE(parse_rfc3339(format_rfc3339(*instant, 6)) == instant || at_an_end);
    }
}

}  // namespace

void check(std::string_view input) {
    check_utf8(input);
    check_encodings(input);
    check_times(input);
}

}  // namespace tw::fuzz
