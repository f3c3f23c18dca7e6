#include "base/json.h"

#include <random>

#include "support/results.h"

namespace tw::json {
namespace {

using test::error_of;
using test::must;

enum class Size { Small, Medium, Large };

constexpr auto json_names(Size /*tag*/) {
    return names("small", "medium", "large");
}

struct Order {
    std::string name;
    std::uint32_t count = 0;
    std::optional<std::string> note;
    Size size = Size::Medium;
    std::optional<std::int64_t> id;
    std::vector<double> weights;

    static constexpr auto kJson = record("Order",
                                         field("name", &Order::name),
                                         field("count", &Order::count),
                                         field("note", &Order::note),
                                         field("size", &Order::size).or_default(),
                                         field("id", &Order::id).omit_if_absent(),
                                         field("weights", &Order::weights).or_default());
};

using Cases = std::initializer_list<std::pair<std::string, std::string>>;

TEST(Record, IsWrittenInDeclarationOrderWithDefaultsFilledIn) {
    const auto order = must(parse<Order>(R"({"count":2,"unknown":[{"a":null}],"name":"tea"})"));
    EXPECT_EQ(compact(order), R"({"name":"tea","count":2,"note":null,"size":"medium","weights":[]})");
    EXPECT_EQ(compact(to_value(order)), R"({"count":2,"name":"tea","note":null,"size":"medium","weights":[]})");
    EXPECT_EQ(compact(must(parse<Order>(R"(["tea",2])"))), compact(order));
}

TEST(Record, NamesWhatIsWrongAndWhere) {
    for (const auto& [text, expected] : Cases{
             {"{}", "missing field `name` at line 1 column 2"},
             {"{\n \"name\": \"a\"\n}", "missing field `count` at line 3 column 1"},
             {R"({"name":"a","name":1})", "duplicate field `name` at line 1 column 18"},
             {R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
             {R"({"name":[]})", "invalid type: sequence, expected a string at line 1 column 9"},
             {R"({"count":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 11"},
             {R"({"count":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
             {R"({"count":2.0})", "invalid type: floating point `2.0`, expected u32 at line 1 column 12"},
             {R"({"count":-0})", "invalid type: floating point `-0.0`, expected u32 at line 1 column 11"},
             {R"({"id":-0})", "invalid type: floating point `-0.0`, expected i64 at line 1 column 8"},
             {R"({"id":9223372036854775808})",
              "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 25"},
             {R"({"weights":null})", "invalid type: null, expected a sequence at line 1 column 15"},
             {R"({"size":"Small"})",
              "unknown variant `Small`, expected one of `small`, `medium`, `large` at line 1 column 15"},
             {R"({"size":1})", "expected value at line 1 column 9"},
             {R"({"size":null})", "expected value at line 1 column 9"},
             {R"({"size":["large"]})", "expected value at line 1 column 9"},
             {R"({"size":{"large":1}})", "invalid type: integer `1`, expected unit at line 1 column 18"},
             {R"({"size":{"large":null,"small":null}})", "expected value at line 1 column 29"},
             {R"({"size":{}})", "expected value at line 1 column 10"},
             {R"({"unknown":[1,}})", "expected value at line 1 column 15"},
             {R"("a")", R"(invalid type: string "a", expected struct Order at line 1 column 3)"},
             {R"(["a"])", "invalid length 1, expected struct Order with 6 elements at line 1 column 5"},
             {R"(["a",1,null,"small",1,[],0])", "trailing characters at line 1 column 26"},
         }) {
        EXPECT_EQ(error_of(parse<Order>(text)), expected) << text;
    }
}

TEST(Record, AVariantMayComeAsAnObjectThatNamesIt) {
    for (const auto* text : {R"({"name":"a","count":1,"size":{"large":null}})", R"(["a",1,null,{"large":null}])"}) {
        EXPECT_EQ(must(parse<Order>(text)).size, Size::Large) << text;
        EXPECT_EQ(must(from_value<Order>(must(parse_json_value(text)))).size, Size::Large) << text;
    }
    EXPECT_EQ(error_of(from_value<Order>(must(parse_json_value(R"({"size":2})")))), "expected value");
}

struct Entry {
    std::string name;
    std::optional<std::string> used;
    std::optional<std::string> note;

    static constexpr auto kJson = record("Entry",
                                         field("name", &Entry::name),
                                         field("used", &Entry::used).in_every_array(),
                                         field("note", &Entry::note));
};

TEST(Record, AnArrayMustReachEveryFieldThatItNeeds) {
    EXPECT_EQ(compact(must(parse<Entry>(R"({"name":"a"})"))), R"({"name":"a","used":null,"note":null})");
    EXPECT_EQ(compact(must(parse<Entry>(R"(["a",null])"))), R"({"name":"a","used":null,"note":null})");
    EXPECT_EQ(error_of(parse<Entry>(R"(["a"])")),
              "invalid length 1, expected struct Entry with 3 elements at line 1 column 5");
}

struct Late {
    std::optional<std::string> early;
    std::string late;

    static constexpr auto kJson = record("Late", field("early", &Late::early), field("late", &Late::late));
};

TEST(Record, ErrorsInAParsedValueHaveNoPosition) {
    for (const auto& [text, expected] : Cases{
             {R"({"name":true})", "invalid type: boolean `true`, expected a string"},
             {R"(["a",1,null,"small",1,[2],0])", "invalid length 7, expected fewer elements in array"},
         }) {
        EXPECT_EQ(error_of(from_value<Order>(must(parse_json_value(text)))), expected);
    }
    // The length named is the place of the first field that is missing, in a value as in text.
    EXPECT_EQ(error_of(from_value<Late>(must(parse_json_value("[]")))),
              "invalid length 1, expected struct Late with 2 elements");
    EXPECT_EQ(error_of(parse<Late>("[]")), "invalid length 1, expected struct Late with 2 elements at line 1 column 2");
}

TEST(JsonText, MalformedTextIsRefusedAtTheOffendingByte) {
    for (const auto& [text, expected] : Cases{
             {"", "EOF while parsing a value at line 1 column 0"},
             {"[1", "EOF while parsing a list at line 1 column 2"},
             {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
             {"\"a", "EOF while parsing a string at line 1 column 2"},
             {"{\"a\" 1}", "expected `:` at line 1 column 6"},
             {"[1 2]", "expected `,` or `]` at line 1 column 4"},
             {"[1,\n ]", "trailing comma at line 2 column 2"},
             {"{1:2}", "key must be a string at line 1 column 2"},
             {"nope", "expected ident at line 1 column 2"},
             {"<html>", "expected value at line 1 column 1"},
             {"01", "invalid number at line 1 column 2"},
             {"1e999", "number out of range at line 1 column 5"},
             {"{} {}", "trailing characters at line 1 column 4"},
             {R"("\x")", "invalid escape at line 1 column 3"},
             {R"("\ud800a")", "unexpected end of hex escape at line 1 column 8"},
             {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
             {R"("\udc00")", "lone trailing surrogate in hex escape at line 1 column 7"},
             {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
             {"\"\n\"", R"(control character (\u0000-\u001F) found while parsing a string at line 1 column 2)"},
         }) {
        EXPECT_EQ(error_of(parse_json_value(text)), expected) << text;
    }
}

TEST(JsonText, NestingIsBoundedInWhatIsReadButNotInWhatIsSkipped) {
    EXPECT_TRUE(parse_json_value(std::string(127, '[') + std::string(127, ']')));
    EXPECT_EQ(error_of(parse_json_value(std::string(128, '['))), "recursion limit exceeded at line 1 column 128");

    const std::string deep = std::string(100'000, '[') + R"({"a":[1,{}],"b":{"c":null}})" + std::string(100'000, ']');
    EXPECT_EQ(must(parse<Order>(R"({"x":)" + deep + R"(,"name":"a","count":1})")).name, "a");
    EXPECT_EQ(error_of(parse<Order>(R"({"x":)" + std::string(1'000'000, '['))),
              "EOF while parsing a list at line 1 column 1000005");
    for (const auto& [text, expected] : Cases{
             {R"({"x":{"a" 1}})", "expected `:` at line 1 column 11"},
             {R"({"x":{1:2}})", "key must be a string at line 1 column 7"},
             {R"({"x":[1 2]})", "expected `,` or `]` at line 1 column 9"},
             {R"({"x":{"a":1,}})", "trailing comma at line 1 column 13"},
             {R"({"x":[{"a":1]})", "expected `,` or `}` at line 1 column 13"},
         }) {
        EXPECT_EQ(error_of(parse<Order>(text)), expected) << text;
        EXPECT_EQ(error_of(parse<Value>(text)), expected) << text;
    }
}

/// The elements of a list that could be taken, and null for each of the others.
struct Salvaged {
    std::vector<Value> elements;
};

}  // namespace

template <>
struct Codec<Salvaged> {
    static void read(Reader& reader, Salvaged& out) {
        reader.elements([&] {
            auto& element = out.elements.emplace_back();
            if (!reader.read_if_takeable([&] { Codec<Value>::read(reader, element); })) element = nullptr;
        });
    }
};

namespace {

TEST(JsonText, AValueThatCannotBeTakenIsSkippedWholeWhereTheReaderAllows) {
    const auto deep = std::string(130, '[') + "1e400" + std::string(130, ']');
    const auto text = R"([1, {"a": 1e400, "b": 2}, "\udc00", "\ud800x", [")"
                      "\xFF"
                      R"("], )" +
                      deep + R"(, {"after": [true]}])";
    EXPECT_EQ(compact(must(parse<Salvaged>(text)).elements), R"([1,null,null,null,null,null,{"after":[true]}])");

    for (const auto& [broken, expected] : Cases{
             {R"([[1e400, 1 2]])", "expected `,` or `]` at line 1 column 12"},
             {R"(["\udc00)", "EOF while parsing a string at line 1 column 8"},
             {R"(["\udc00", {"a" 1}])", "expected `:` at line 1 column 17"},
         }) {
        EXPECT_EQ(error_of(parse<Salvaged>(broken)), expected) << broken;
    }
}

TEST(JsonText, ValuesComeBackInCanonicalForm) {
    for (const auto& [text, expected] : Cases{
             {R"({"b":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
             {R"("\t\u0001\/é\ud83d\ude00\u0000")", R"("\t\u0001/é😀\u0000")"},
             {R"(["plain words\nmore \"quoted\" words\\", "é at the end é"])",
              R"(["plain words\nmore \"quoted\" words\\","é at the end é"])"},
             {"[1.0,1e15,1e16,0.00001,0.000001,1.5e-100,1e-999]",
              "[1.0,1000000000000000.0,1e16,0.00001,1e-6,1.5e-100,0.0]"},
             {"[18446744073709551615,-9223372036854775808,18446744073709551616]",
              "[18446744073709551615,-9223372036854775808,1.8446744073709552e19]"},
         }) {
        EXPECT_EQ(compact(must(parse_json_value(text))), expected);
    }
    EXPECT_EQ(compact(std::string("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

TEST(JsonText, ATextIsEscapedWhereverItsSpecialByteStandsInALongRun) {
    for (const auto& [special, written] : Cases{
             {"\"", R"(\")"},
             {"\\", R"(\\)"},
             {"\n", R"(\n)"},
             {"\x1F", R"(\u001f)"},
             {"\x7F", "\x7F"},
             {"é", "é"},
             {"\u0085", "\u0085"},
             {"\xFF", "\uFFFD"},
         }) {
        // Past the first sixteen bytes and the eight after them, which are looked at together.
        for (std::size_t before = 0; before <= 40; ++before) {
            const std::string run(before, 'a');
            const auto text = run + special + "bcdefghij";
            EXPECT_EQ(compact(text), "\"" + run + written + "bcdefghij\"") << text;
            if (special != "\xFF") {
                EXPECT_EQ(must(parse<std::string>(compact(text))), text) << text;
            }
        }
    }
}

TEST(JsonText, PrettyLayoutKeepsEmptyContainersOnOneLine) {
    EXPECT_EQ(pretty(must(parse_json_value(R"({"a":[],"b":{"c":[1,{}]}})"))),
              "{\n  \"a\": [],\n  \"b\": {\n    \"c\": [\n      1,\n      {}\n    ]\n  }\n}");
}

TEST(JsonText, DamagedTextIsRefusedOrReadsBackTheSame) {
    const std::string sample = R"({"name":"é\ud83d\ude00\n","count":12,"weights":[-1.5e3,0],"x":{"y":[true,null]}})";
    std::mt19937 random(1);
    for (int round = 0; round < 5000; ++round) {
        auto text = sample.substr(0, round % 4 == 0 ? 1 + random() % sample.size() : sample.size());
        text[random() % text.size()] = static_cast<char>(random());
        std::ignore = parse<Order>(text);
        if (const auto value = parse_json_value(text)) {
            EXPECT_EQ(must(parse_json_value(compact(*value))), *value) << text;
        }
    }
}

}  // namespace
}  // namespace tw::json
