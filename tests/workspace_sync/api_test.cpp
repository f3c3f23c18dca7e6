#include "workspace_sync/api.h"

#include "support/results.h"

namespace tw::workspace_sync {
namespace {

using test::must;

/// The note body with one subkey, "s", whose entry is `entry`: that entry's reading, or what is wrong with it.
std::string read_entry(const std::string& entry) {
    const auto note = json::parse<NoteApiResponse>(R"({"note_id":"n","subkeys":{"s":)" + entry + "}}");
    if (!note) return note.error().text.substr(0, note.error().text.rfind(" at line"));
    const auto& read = note->subkeys.at("s");
    return json::compact(read.value) + " " + std::to_string(read.version);
}

TEST(NoteBody, ReadsEachSubkeyEntryOrSaysWhatIsWrong) {
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::pair<std::string, std::string> cases[] = {
        {R"({"value":null,"version":-5,"other":{"a":[1]}})", "null -5"},
        {R"({"version":9223372036854775807,"value":{"b":1,"a":[]}})", R"({"a":[],"b":1} 9223372036854775807)"},
        {"[null,3]", "null 3"},
        {R"({"value":)" + nested(124) + R"(,"version":1})", nested(124) + " 1"},
        {R"({"value":)" + nested(125) + R"(,"version":1})", "recursion limit exceeded"},
        {R"({"version":1})", "missing field `value`"},
        {"{}", "missing field `value`"},
        {R"({"value":1})", "missing field `version`"},
        {R"({"value":null,"value":1,"version":1})", "duplicate field `value`"},
        {R"({"value":1,"version":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"value":1,"version":-0})", "invalid type: floating point `-0.0`, expected i64"},
        {R"({"value":1,"version":"3"})", R"(invalid type: string "3", expected i64)"},
        {R"({"value":1,"version":null})", "invalid type: null, expected i64"},
        {"[]", "invalid length 0, expected struct SubkeyApiEntry with 2 elements"},
        {"[1]", "invalid length 1, expected struct SubkeyApiEntry with 2 elements"},
        {"[1,2,3]", "trailing characters"},
        {"7", "invalid type: integer `7`, expected struct SubkeyApiEntry"},
    };
    for (const auto& [entry, expected] : cases) {
        EXPECT_EQ(read_entry(entry), expected) << entry;
    }
}

TEST(NoteBody, KeepsTheLaterOfTwoEntriesOfOneSubkey) {
    const auto note = must(json::parse<NoteApiResponse>(
        R"({"subkeys":{"s":{"value":1,"version":1},"s":{"value":2,"version":2}},"note_id":"n"})"));
    EXPECT_EQ(note.subkeys.at("s").value, 2);
}

}  // namespace
}  // namespace tw::workspace_sync
