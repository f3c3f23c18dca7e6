/*
 * Follows a tool's form from its JSON schema to the inputs that are sent. The first tests call the
 * parser, the validator and the number reader directly; the later ones type into an open form and
 * compare what Enter yields. The request is only inspected here, not carried out, so one form can
 * be submitted several times within a test.
 */
#include "terminal_ui/fixtures.h"

namespace tw::terminal_ui {
namespace {

std::vector<FormField> fields_of(std::string_view properties, std::string_view required = "[]") {
    return must(parse_form_schema(value_of(schema_of(properties, required))));
}

/// The inputs that Enter sends, or else the status.
std::string submit(App& app) {
    // When validation fails, the effect holds no ToolRunRequest and the reason stands in the
    // status, so one string comparison covers both outcomes.
    const auto effect = press(app, Code::Enter);
    const auto* request = std::get_if<ToolRunRequest>(&effect);
    return request ? json::compact(request->inputs) : app.status;
}

TEST(FormSchema, GivesFieldsInTheByteOrderOfTheirNames) {
    std::vector<std::string> summary;
    // Bytes decide the order: "T" comes before "a", and "a10" before "a2" because '1' is less than
    // '2'. The key is sorted, not the title. Malformed hints are passed over: the title 7 gives
    // way to the key, and an enum that is not an array leaves "a10" a textarea, while a proper one
    // turns "a2" into a select despite its format.
    for (const auto& field : fields_of(R"({
            "zeta": {"type": "boolean", "title": 7},
            "a2": {"type": "string", "format": "textarea", "enum": ["x"]},
            "a10": {"type": "string", "format": "long-text", "enum": "x"},
            "beta": {"type": "integer", "enum": [1]},
            "Top": {"type": "string", "title": "First"}})",
                                       R"(["beta", 5, "other"])")) {
        summary.push_back(fmt::format("{}{} {}", field.required ? "*" : "", field.title, kind_label(field.kind)));
    }
    EXPECT_THAT(summary,
                testing::ElementsAre("First text", "a10 textarea", "a2 select", "*beta number", "zeta boolean"));
}

TEST(FormSchema, SaysWhyItCannotBeRead) {
    const std::pair<std::string, const char*> cases[] = {
        {"null", "form_schema root must be a JSON object"},
        {R"({"type":1})", "form_schema is missing required `type` field"},
        {R"({"type":"Object"})", R"(form_schema `type` must be "object", got "Object")"},
        {R"({"type":"object"})", "form_schema is missing `properties`"},
        {schema_of("[]"), "form_schema `properties` must be an object"},
        {schema_of(R"({"a":1})"), "property `a` must be a JSON object"},
        {schema_of(R"({"a":{"type":["string"]}})"), "property `a` is missing `type`"},
        {schema_of(R"({"a":{"type":"array"}})"),
         R"(property `a` has unsupported type "array" (form_schema parser supports string, integer, number, boolean))"},
    };
    for (const auto& [schema, error] : cases) {
        EXPECT_EQ(error_of(parse_form_schema(value_of(schema))), error);
    }
}

TEST(FormSchema, ValidatesEachKind) {
    // Lengths count characters, not bytes: "héllo" takes six bytes yet meets a limit of 5. A limit
    // of an unsuitable form is ignored: "a" passes minLength 3.0 and maxLength -1, and the minimum
    // "9" is skipped, so 1 fails only on the maximum. A whole float such as 3.0 passes as an
    // integer. Bounds are written out in messages without an exponent.
    const std::array<const char*, 3> cases[] = {
        {R"("type":"string")", "null", "must be a string"},
        {R"("type":"string","minLength":5,"maxLength":5)", R"("héllo")", nullptr},
        {R"("type":"string","minLength":2)", R"("é")", "must be at least 2 characters"},
        {R"("type":"string","format":"textarea","maxLength":1)", R"("ab")", "must be at most 1 characters"},
        {R"("type":"string","minLength":3.0,"maxLength":-1)", R"("a")", nullptr},
        {R"("type":"integer","minimum":3,"maximum":3)", "3.0", nullptr},
        {R"("type":"integer","minimum":18)", "3.5", "must be an integer"},
        {R"("type":"integer","minimum":0)", "-1", "must be ≥ 0"},
        {R"("type":"number","minimum":1e21)", "1", "must be ≥ 1000000000000000000000"},
        {R"("type":"number","minimum":"9","maximum":1e-7)", "1", "must be ≤ 0.0000001"},
        {R"("type":"number")", R"("1")", "must be a number"},
        {R"("type":"string","enum":["a",1,"b"])", R"("A")", "must be one of: a, b"},
        {R"("type":"boolean")", R"("true")", "must be true or false"},
    };
    for (const auto& [rules, value, error] : cases) {
        const auto fields = fields_of(fmt::format(R"({{"k":{{"title":"T",{}}}}})", rules));
        // The key "extra" belongs to no field and must not cause an error, or the cases with
        // nullptr would fail.
        const auto checked = validate_inputs(fields, value_of(fmt::format(R"({{"k":{},"extra":1}})", value)));
        EXPECT_EQ(error_of(checked), error ? fmt::format("`T` {}", error) : "(succeeded)") << rules;
    }
    EXPECT_EQ(error_of(validate_inputs({}, value_of("[]"))), "inputs must be a JSON object");
}

TEST(Form, ReadsNumbersStrictly) {
    // Text that is not wholly a number, or does not fit, becomes null instead of being cut short
    // or clamped. 9223372036854775808 is one more than a signed 64-bit integer holds, and 1e999
    // exceeds a double.
    const std::tuple<bool, const char*, const char*> cases[] = {
        {true, "+007", "7"},
        {true, "-12", "-12"},
        {true, "1.5", "null"},
        {true, "+-1", "null"},
        {true, " 1", "null"},
        {true, "9223372036854775808", "null"},
        {false, "5", "5.0"},
        {false, "1e3", "1000.0"},
        {false, "+.5", "0.5"},
        {false, "inf", "null"},
        {false, "1e999", "null"},
        {false, "0x10", "null"},
    };
    for (const auto& [integer, text, sent] : cases) {
        const FormField field{.kind = kind::Number{.integer = integer}};
        EXPECT_EQ(json::compact(field_input_value(field, text).value()), sent) << text;
    }
}

TEST(Form, EditsByCharacterAndKeepsTextsWhenTheFocusMoves) {
    auto app = app_with_form(R"({"a":{"type":"string"},"b":{"type":"string"},"c":{"type":"string"}})");
    // Right at the end of the text does nothing. Left then stands before "é", so Backspace removes
    // "本" and the wave goes in between: "日🌊é". Five Lefts stop at the start, where Backspace has
    // nothing to delete.
    type(app, U"日本é");
    press(app, Code::Right);
    press(app, Code::Left);
    press(app, Code::Backspace);
    type(app, U"🌊");
    press(app, Code::Left, 5);
    press(app, Code::Backspace);
    type(app, U"<");
    // The focus wraps from the first field to the last and back. On return the cursor of "a" is at
    // its end, since ">" lands after "é".
    press(app, Code::BackTab);
    type(app, U"last");
    press(app, Code::Tab);
    type(app, U">");
    EXPECT_EQ(submit(app), R"({"a":"<日🌊é>","c":"last"})");
    EXPECT_EQ(app.status, "Running Kit.go…");
}

TEST(Form, TakesTheGlobalKeysAsText) {
    auto app = app_with_form(R"({"a":{"type":"string"}})");
    EXPECT_FALSE(std::holds_alternative<Quit>(type(app, U"?q")));
    EXPECT_EQ(submit(app), R"({"a":"?q"})");
}

TEST(Form, LeavesOutBlankFieldsUnlessTheyHaveADefault) {
    // Without a default, a blank field is left out, whatever its kind. The default "4" of the
    // integer field is sent as the number 4.
    constexpr auto kProperties = R"({
        "a": {"type": "string", "default": "say \"hi\"\n"},
        "b": {"type": "number"},
        "c": {"type": "boolean"},
        "d": {"type": "integer", "default": "4"},
        "e": {"type": "string", "enum": ["x"], "title": "Choice"}})";
    constexpr auto kSent = R"({"a":"say \"hi\"\n","d":4})";

    auto app = app_with_form(kProperties);
    EXPECT_EQ(submit(app), kSent);
    // Five Tabs pass through the five fields and come back to the first.
    press(app, Code::Tab, 5);
    EXPECT_EQ(submit(app), kSent) << "after each default was loaded as text";
    // Twenty presses are more than the text of "a" needs. An emptied field falls back to its
    // default, so the result stays the same.
    press(app, Code::Backspace, 20);
    EXPECT_EQ(submit(app), kSent) << "after a default was deleted";

    app = app_with_form(kProperties, R"(["e"])");
    EXPECT_EQ(submit(app), "Validation: `Choice` is required");
    EXPECT_EQ(app.mode, Mode::Form);
}

TEST(Form, TakesANullDefaultForOne) {
    // A default of null is still a default, so "b" is sent as null and fails validation, where a
    // field without one would be left out. Its text is the four characters "null", which have to
    // be deleted before typing a number.
    auto app = app_with_form(R"({"a":{"type":"string"},"b":{"type":"number","default":null}})");
    EXPECT_THAT(screen(app), HasSubstr(" [null]  (number)"));
    EXPECT_EQ(submit(app), "Validation: `b` must be a number");
    press(app, Code::Tab);
    EXPECT_EQ(app.form->text(1), "null");
    press(app, Code::Backspace, 4);
    type(app, U"2");
    EXPECT_EQ(submit(app), R"({"b":2.0})");
}

TEST(Form, ShowsACheckboxAsItWouldBeSent) {
    // The text "yes" counts as checked. Once the field has the focus, letters and Backspace leave
    // the box alone and a space toggles it.
    auto app = app_with_form(R"({"a":{"type":"string"},"b":{"type":"boolean","default":"yes"}})");
    const auto expect = [&](const char* box, const char* sent) {
        EXPECT_THAT(screen(app), HasSubstr(box));
        EXPECT_EQ(submit(app), sent);
    };
    expect("☑", R"({"b":true})");
    press(app, Code::Tab);
    press(app, Code::Backspace);
    type(app, U"x");
    expect("☑", R"({"b":true})");
    type(app, U" ");
    expect("☐", R"({"b":false})");
    type(app, U" ");
    expect("☑", R"({"b":true})");
}

TEST(Form, StartsAfreshWhenOpenedAgain) {
    auto app = app_with_form(R"({"a":{"type":"string","default":"x"}})");
    type(app, U"yz");
    press(app, Code::Escape);
    EXPECT_EQ(app.status, "Cancelled");
    press(app, Code::Enter);
    EXPECT_EQ(app.status, "Filling: Kit.go");
    EXPECT_EQ(submit(app), R"({"a":"x"})");
}

TEST(Form, WithoutFieldsCanOnlyBeSent) {
    auto app = app_with_form("{}");
    // With no field to hold the focus, typing and Tab must still be harmless.
    type(app, U"x ");
    press(app, Code::Tab);
    EXPECT_EQ(submit(app), "{}");
}

}  // namespace
}  // namespace tw::terminal_ui
