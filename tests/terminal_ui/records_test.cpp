/*
 * Checks how JSON answers become records and how the errors read when they don't fit. Each answer
 * is parsed to a value first, so the failures listed here concern the shape of valid JSON, not its
 * syntax.
 */
#include "terminal_ui/records.h"

#include "terminal_ui/fixtures.h"

namespace tw::terminal_ui {
namespace {

template <class Record>
std::string outcome_of(std::string_view answer) {
    const auto read = json::from_value<Record>(value_of(answer));
    return read ? "read" : read.error().text;
}

TEST(Records, ReadTheCloudsAnswersOrSayWhatIsWrong) {
    // A record may be an object or an array of its fields in order. In an array, the length
    // reported for a missing element is the position of the first one that has no default:
    // ["a","A"] fails with 3, because the description can be left out but the manifest after it
    // cannot. Unknown keys are ignored in an object, while surplus array elements are an error.
    const std::pair<const char*, const char*> listings[] = {
        {R"({"modules":[]})", "read"},
        {R"({"modules":[{"module_id":"a","client_manifest":null,"last_used_at":null,"extra":[1]}]})", "read"},
        {R"({"modules":[["a","A","",{"tools":[]}]]})", "read"},
        {"{}", "missing field `modules`"},
        {R"({"modules":{}})", "invalid type: map, expected a sequence"},
        {R"("modules")", R"(invalid type: string "modules", expected struct InstalledModulesResponse)"},
        {"[]", "invalid length 0, expected struct InstalledModulesResponse with 1 element"},
        {R"({"modules":[{"name":null,"module_id":1}]})", "invalid type: integer `1`, expected a string"},
        {R"({"modules":[{"module_id":"a","client_manifest":{},"last_used_at":2}]})",
         "invalid type: integer `2`, expected a string"},
        {R"({"modules":[["a","A"]]})", "invalid length 3, expected struct InstalledModule with 6 elements"},
        {R"({"modules":[["a","A","",null,"",null,0]]})", "invalid length 7, expected fewer elements in array"},
        {R"({"modules":[7]})", "invalid type: integer `7`, expected struct InstalledModule"},
    };
    for (const auto& [answer, expected] : listings) {
        EXPECT_EQ(outcome_of<InstalledModulesResponse>(answer), expected) << answer;
    }

    // The duration must be written as an integer: -5 is read, but 12.0 is refused although it is
    // whole, and 9223372036854775808 is one too many for i64. Outputs may be null but not absent.
    const std::pair<const char*, const char*> runs[] = {
        {R"({"outputs":null,"duration_ms":-5,"module_id":"m","tool":"t","run_id":"r","x":1})", "read"},
        {R"([null,0,"m","t","r"])", "read"},
        {R"({"outputs":null,"duration_ms":12.0,"module_id":"m","tool":"t","run_id":"r"})",
         "invalid type: floating point `12.0`, expected i64"},
        {R"({"outputs":null,"duration_ms":9223372036854775808,"module_id":"m","tool":"t","run_id":"r"})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"duration_ms":1,"module_id":"m","tool":"t","run_id":"r"})", "missing field `outputs`"},
        {R"([null,0,"m","t"])", "invalid length 4, expected struct RunResponse with 5 elements"},
    };
    for (const auto& [answer, expected] : runs) {
        EXPECT_EQ(outcome_of<RunResponse>(answer), expected) << answer;
    }
}

TEST(Records, AModuleMayLeaveOutItsTexts) {
    // A manifest of the wrong type does not stop the module from being read; it only yields no
    // tools.
    const auto module = must(json::from_value<InstalledModule>(value_of(R"({"module_id":"a","client_manifest":1})")));
    EXPECT_EQ(module.name, "");
    EXPECT_EQ(module.description, "");
    EXPECT_EQ(module.installed_at, "");
    EXPECT_EQ(module.last_used_at, std::nullopt);
    EXPECT_TRUE(module_tools(module).empty());
}

}  // namespace
}  // namespace tw::terminal_ui
