/*
 * Tests reading, editing and saving the configuration file: edits from several threads, content
 * that is damaged or empty, and saves that change nothing. An edit is opened, its document altered
 * and then saved. Callbacks tell when unusable content is set aside or an empty file is found, and
 * the tests count these calls to show that one event is told once.
 */
#include <thread>

#include "gateway/config_fixture.h"

namespace tw::gateway {
namespace {

using ConfigFileTest = ConfigTest;

TEST_F(ConfigFileTest, ConcurrentEditsLoseNothing) {
    {
        std::vector<std::jthread> editors;
        editors.reserve(16);
        for (int i = 0; i < 16; ++i) {
            // The index is captured by value, since the loop changes it while the threads run.
            // With a key for each thread, a save based on a stale document would leave fewer than
            // 16.
            editors.emplace_back([&, i] {
                auto edit = must(config.edit());
                edit.document()[std::to_string(i)] = i;
                must(edit.save());
            });
        }
    }
    EXPECT_EQ(config.read().size(), 16U);
}

TEST_F(ConfigFileTest, KeepsACopyOfWhatIsNotAnObjectAndSaysSoOnce) {
    std::vector<std::string> told;
    config.on_set_aside([&](const Path& file, const std::optional<Path>& backup) {
        told.push_back(to_text(file.filename()) + " " + (backup ? to_text(backup->filename()) : "(nothing kept)"));
    });
    // An empty file has lost what it held, and is told too, without a copy that would replace an earlier one.
    const std::tuple<std::optional<std::string>, bool, std::string> cases[] = {
        {std::nullopt, false, ""},
        {"{}", false, ""},
        {"", false, "chat.json (nothing kept)"},
        {"[1]", true, "chat.json chat.json.bad"},
        {"{\"a\": \xFF", true, "chat.json chat.json.bad"},
    };
    for (const auto& [content, is_kept, telling] : cases) {
        told.clear();
        // Removing the file first makes the row without content a test of a missing file.
        must(platform::remove_file(config.path()));
        must(platform::replace_file(beside("chat.json.bad"), "earlier"));
        if (content) store(*content);
        must(must(config.edit()).save());
        // The first save has left "{}", so the second finds nothing to set aside and must stay
        // silent.
        must(must(config.edit()).save());
        EXPECT_EQ(stored(), "{}");
        // The copy holds the original bytes, even the invalid \xFF, and replaces the earlier copy
        // just when there is something to keep.
        EXPECT_EQ(must(platform::read_file(beside("chat.json.bad"))), is_kept ? *content : "earlier");
        EXPECT_EQ(told, telling.empty() ? std::vector<std::string>{} : std::vector{telling});
    }
}

TEST_F(ConfigFileTest, AnEmptyFileIsToldWithoutBeingWrittenAndNotAgainWhenItIsWrittenAfresh) {
    std::vector<std::string> told;
    config.on_found_empty([&](const Path& file) { told.push_back("empty " + to_text(file.filename())); });
    config.on_set_aside([&](const Path& file, const std::optional<Path>& /*backup*/) {
        told.push_back("set aside " + to_text(file.filename()));
    });
    // Neither damage nor a lone space counts as empty here, and nor does the missing file below.
    for (const auto* content : {"{}", "{broken", " "}) {
        store(content);
        config.tell_if_empty();
    }
    must(platform::remove_file(config.path()));
    config.tell_if_empty();
    EXPECT_THAT(told, testing::IsEmpty());

    store("");
    config.tell_if_empty();
    config.tell_if_empty();
    EXPECT_EQ(must(platform::read_file(config.path())), "");
    // This save replaces the empty file, but the loss has been told already, so the other callback
    // must not repeat it.
    must(must(config.edit()).save());
    EXPECT_THAT(told, testing::ElementsAre("empty chat.json"));

    // Emptied again later, it is told again, by the save that writes it afresh.
    store("");
    must(must(config.edit()).save());
    EXPECT_THAT(told, testing::ElementsAre("empty chat.json", "set aside chat.json"));
}

TEST_F(ConfigFileTest, ReplacesTheFileOnlyWhenItsTextChanges) {
    const Json document = parsed(R"({"b": 1, "a": [true]})");
    const std::pair<std::string, bool> cases[] = {
        {json::pretty(document), false},
        {json::compact(document), true},
        {json::pretty(document) + "\n", true},
    };
    // Saving writes the pretty form without a final newline. The other two texts hold the same
    // document and are still replaced, so the comparison is of text, not of meaning.
    for (const auto& [content, is_replaced] : cases) {
        store(content);
        pin();
        must(must(config.edit()).save());
        EXPECT_EQ(is_pinned(), !is_replaced) << content;
        EXPECT_EQ(parsed(stored()), document);
    }
}

TEST_F(ConfigFileTest, LeavesADamagedFileThatCannotBeCopied) {
    bool told = false;
    config.on_set_aside([&](const Path& /*file*/, const std::optional<Path>& /*backup*/) { told = true; });
    store("{broken");
    // With a folder where the copy should go, the damaged file is the last trace of its content.
    // The save must therefore fail instead of writing over it.
    must(platform::create_folders(config.backup_path()));
    EXPECT_FALSE(must(config.edit()).save());
    EXPECT_EQ(stored(), "{broken");
    // Nothing was set aside, so there is nothing to tell.
    EXPECT_FALSE(told);
}

}  // namespace
}  // namespace tw::gateway
