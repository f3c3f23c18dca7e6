/*
 * Checks that frame ends each message with a zero byte and that MessageReader splits such a stream
 * again, keeping an unfinished rest between calls to add.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/chromium/framing.h"

namespace tw::shell::chromium {
namespace {

using namespace std::string_literals;

std::vector<std::string> messages_of(MessageReader& reader) {
    std::vector<std::string> messages;
    while (auto message = reader.next()) {
        messages.push_back(std::move(*message));
    }
    return messages;
}

TEST(ChromiumFraming, MessagesComeWholeHoweverTheBytesArrive) {
    const auto stream = frame(R"({"id":1})") + frame("") + frame(R"({"method":"a.b"})");
    // The s suffix keeps the zero bytes, at the first of which a plain literal would be cut off.
    EXPECT_EQ(stream, "{\"id\":1}\0\0{\"method\":\"a.b\"}\0"s);
    // The stream has 27 bytes. In pieces of 7, the second piece ends the first message, holds the
    // whole empty one and begins the third; 100 brings everything at once.
    for (const std::size_t piece : {1U, 3U, 7U, 100U}) {
        MessageReader reader;
        std::vector<std::string> messages;
        for (std::size_t start = 0; start < stream.size(); start += piece) {
            reader.add(std::string_view(stream).substr(start, piece));
            const auto arrived = messages_of(reader);
            messages.insert(messages.end(), arrived.begin(), arrived.end());
        }
        EXPECT_EQ(messages, (std::vector<std::string>{R"({"id":1})", "", R"({"method":"a.b"})"})) << piece;
    }
}

TEST(ChromiumFraming, AnUnfinishedMessageWaitsForItsEnd) {
    MessageReader reader;
    reader.add("{\"id\":1}\0{\"id\""s);
    EXPECT_EQ(messages_of(reader), std::vector<std::string>{R"({"id":1})"});
    reader.add(":2}\0"s);
    EXPECT_EQ(messages_of(reader), std::vector<std::string>{R"({"id":2})"});
}

}  // namespace
}  // namespace tw::shell::chromium
