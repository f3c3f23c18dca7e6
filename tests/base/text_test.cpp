#include "base/text.h"

#include <thread>

#include "base/encoding.h"
#include "base/lines.h"
#include "base/time.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "support/results.h"

namespace tw {
namespace {

using testing::ElementsAre;

TEST(Text, TrimKnowsUnicodeWhiteSpaceAndLeavesBrokenBytes) {
    EXPECT_EQ(trim("\u00A0\t a b\u3000\u0085\n"), "a b");
    EXPECT_EQ(trim("a \x80"), "a \x80");
    EXPECT_TRUE(is_blank("\u2028 "));
}

TEST(Text, LinesLoseTheirEnds) {
    EXPECT_THAT(split_lines("a\r\n\nb\n"), ElementsAre("a", "", "b"));
    EXPECT_THAT(split_lines(""), ElementsAre());
}

TEST(Utf8, ACutCharacterBecomesOneReplacement) {
    EXPECT_EQ(utf8::lossy("a\xF0\x9F\x98"), "a\uFFFD");
    EXPECT_EQ(utf8::lossy("\xC0\x80\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(utf8::first_bytes("a😀", 4), "a");
    EXPECT_EQ(utf8::first_characters("é😀x", 2), "é😀");
}

TEST(Utf8, LowerCaseOfAsciiOtherLettersAndBrokenBytes) {
    for (const auto& [text, lower] : std::vector<std::pair<std::string, std::string>>{
             {"File-09.TXT", "file-09.txt"},
             {"ÉCOLE Ärger", "école ärger"},
             {"ΣΟΦΙΑ and Ǆ", "σοφια and ǆ"},
             {"A\xFF\xC3\x42", "a\uFFFD\uFFFDb"},
             {"", ""},
         }) {
        EXPECT_EQ(utf8::to_lower(text), lower) << text;
    }
}

TEST(Utf8, ABrokenSequenceIsFoundWhereverItStandsInALongText) {
    const std::string run(9, 'a');
    for (const auto& [text, valid] : std::vector<std::pair<std::string, bool>>{
             {run + run, true},
             {run + "é" + run + "😀", true},
             {"abcdefg\xC3", false},
             {"abcdefgh\xC3", false},
             {run + run + "\xFF" + run, false},
             {run + "\xC3\xA9\x80" + run, false},
         }) {
        EXPECT_EQ(utf8::is_valid(text), valid) << text;
    }
    // Each invalid byte counts as one character, as it reads as one U+FFFD.
    EXPECT_EQ(utf8::length(run + "é" + run + "😀"), 20);
    EXPECT_EQ(utf8::length(run + run + "\xFF" + run), 28);
    EXPECT_EQ(utf8::length(run + "\xC3\xA9\x80" + run), 20);
}

TEST(LineSplitter, JoinsPiecesAndCutsLongLinesBetweenCharacters) {
    std::vector<std::string> lines;
    LineSplitter splitter([&](std::string line) { lines.push_back(std::move(line)); }, 6);
    for (const auto* piece : {"a\xC3", "\xA9\n\xFF\n", "12345éx"}) {
        splitter.feed(piece);
    }
    splitter.flush();
    EXPECT_THAT(lines, ElementsAre("aé\n", "\uFFFD\n", "12345", "éx"));
}

TEST(Encoding, Base64IsPaddedAndStrict) {
    for (const auto& [bytes, text] : {std::pair{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"\xFB\xFF\xFE", "+//+"}}) {
        EXPECT_EQ(base64_encode(bytes), text);
        EXPECT_EQ(test::must(base64_decode(text)), bytes);
    }
    for (const auto* text : {"Zg", "Zh==", "Z===", "====", "Zg==Zg==", "Zm8 "}) {
        EXPECT_FALSE(base64_decode(text)) << text;
    }
    std::string bytes;
    for (int index = 0; index < 1000; ++index) {
        bytes += static_cast<char>(index * 7);
    }
    const auto text = base64_encode(bytes);
    EXPECT_EQ(test::must(base64_decode(text)), bytes);
    // Wherever it stands in its group of four.
    for (std::size_t offset = 12; offset < 16; ++offset) {
        auto damaged = text;
        damaged[offset] = '*';
        EXPECT_EQ(test::error_of(base64_decode(damaged)), fmt::format("invalid Base64 symbol at offset {}", offset));
    }
    EXPECT_EQ(percent_encode("a/é ~"), "a%2F%C3%A9%20~");
}

TEST(Time, Rfc3339TimesCompareAsInstants) {
    EXPECT_EQ(format_rfc3339(parse_rfc3339("2024-03-01T01:30:00.1234567+02:00").value(), 3),
              "2024-02-29T23:30:00.123Z");
    EXPECT_EQ(format_rfc3339(parse_rfc3339("9999-12-31 23:59:59z").value()), "9999-12-31T23:59:59Z");
    for (const auto* text : {"2023-02-29T00:00:00Z", "2024-01-01T24:00:00Z", "2024-01-01T00:00:00", "2024-01-01"}) {
        EXPECT_FALSE(parse_rfc3339(text)) << text;
    }
    EXPECT_EQ(unix_seconds(Instant(std::chrono::seconds(-5))), 0);
}

TEST(Time, ASleepStoppedFromAnotherThreadEndsEveryTime) {
    // The stop's callback may still be running on the other thread when the sleep wakes, and the sleep then waits for
    // it. That wait once missed its wake-up now and then on Windows, for ever.
    for (int round = 0; round < 2000; ++round) {
        std::stop_source stop;
        const std::jthread stopper([&] { stop.request_stop(); });
        ASSERT_FALSE(sleep_for(std::chrono::hours(1), stop.get_token()));
    }
}

TEST(Uuid, ReadsTheUsualFormsAndWritesOne) {
    for (const auto* text : {"67E55044-10B1-426F-9247-BB680E5FE0C8", "67e5504410b1426f9247bb680e5fe0c8"}) {
        EXPECT_EQ(Uuid::parse(text).value().text(), "67e55044-10b1-426f-9247-bb680e5fe0c8");
    }
    EXPECT_FALSE(Uuid::parse("67e5504-410b1-426f-9247-bb680e5fe0c8"));
    EXPECT_EQ(Uuid::from_bytes(std::string(16, '\xFF'), 4).text(), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

}  // namespace
}  // namespace tw
