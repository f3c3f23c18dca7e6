/*
 * Feeds arbitrary bytes to the JSON reader twice, once as a free-form value and once as a typed
 * record. Whatever parses has to survive being written and read again. The free-form value is then
 * compared with the library's own parser, and the record with the one built from that value, so
 * that the two ways to a record cannot drift apart.
 */
#include "base/json.h"

#include "base/utf8.h"
#include "fuzz/fuzz.h"

namespace tw::fuzz {
namespace {

enum class Level { Low, High };

// The argument carries no information: its type picks the overload. The names stand in the order
// of the enumerators, so Low is "low".
constexpr auto json_names(Level /*tag*/) {
    return json::names("low", "high");
}

/// A field for every codec.
struct Sample {
    std::string text;
    std::optional<std::uint8_t> byte;
    std::optional<std::int64_t> integer;
    std::optional<double> real;
    std::optional<Uuid> id;
    std::map<std::string, std::vector<std::optional<bool>>> flags;
    Level level = Level::Low;

    static constexpr auto kJson = json::record("Sample",
                                               json::field("text", &Sample::text),
                                               json::field("byte", &Sample::byte),
                                               json::field("integer", &Sample::integer),
                                               json::field("real", &Sample::real),
                                               json::field("id", &Sample::id).omit_if_absent(),
                                               json::field("flags", &Sample::flags).or_default(),
                                               json::field("level", &Sample::level).or_default());
};

/// Either an error that can be shown, or a value that survives being written and read in both layouts.
template <class T>
Result<T> read_checked(std::string_view input) {
    auto read = json::parse<T>(input);
    if (!read) {
        // The message may quote the input, which need not be UTF-8, yet it must still be text that
        // can be shown.
        REQUIRE(utf8::is_valid(read.error().text));
        return read;
    }
    const auto compact = json::compact(*read);
    // Texts are compared because Sample defines no equality. A failed second parse also breaks the
    // condition, as a Result holding an error equals no text.
    REQUIRE(json::parse<T>(compact).map(json::compact<T>) == compact);
    REQUIRE(json::parse<T>(json::pretty(*read)).map(json::compact<T>) == compact);
    return read;
}

}  // namespace

void check(std::string_view input) {
    const auto value = read_checked<json::Value>(input);
    const auto record = read_checked<Sample>(input);
    if (!value) return;

    // The library's reader is a second opinion.
    REQUIRE(*value == json::Value::parse(input, nullptr, false));

    const auto from_value = json::from_value<Sample>(*value);
    // This holds in one direction: a record read straight from the text must also come out of the
    // parsed value, with the same content. A success from the value alone is not held against the
    // direct reader.
    if (record) REQUIRE(from_value && json::to_value(*from_value) == json::to_value(*record));
}

}  // namespace tw::fuzz
