/*
 * Tests how a default model is seeded into the configuration for a tier, and how a marker file
 * beside it records whether that model is ours or the user's. Each test stores a document, often
 * with a marker, runs the seeding and reads both files back. A model of ours follows the tier, and
 * one chosen by the user stays. Older layouts are repaired along the way without changing the
 * owner.
 */
#include "gateway/agent_defaults.h"

#include "gateway/config_fixture.h"

namespace tw::gateway {
namespace {

class AgentDefaultsTest : public ConfigTest {
protected:
    // Replaces both files, so every round of a loop starts afresh. The provider lists one model by
    // "id" and one by "name", because both must be recognised when a reference lacks its prefix.
    // Without a marker text the marker exists but is empty.
    void store_defaults(std::string_view defaults, std::string_view marker_text = "") const {
        Json document = parsed(R"({"models": {"providers": {"nimbra": {"models": [{"id": "a"}, {"name": "b"}]}}}})");
        document["agents"]["defaults"] = parsed(defaults);
        store(json::pretty(document));
        must(platform::replace_file(marker_file, marker_text));
    }
    bool seed(Tier tier) { return must(seed_tier_default_model(config, tier)); }
    [[nodiscard]] Json defaults() const { return config.read()["agents"]["defaults"]; }
    [[nodiscard]] Json marker() const { return parsed(must(platform::read_file(marker_file))); }

    Path marker_file = beside("model-seed-marker.json");
};

TEST_F(AgentDefaultsTest, ASeededModelFollowsTheTier) {
    store("{}");
    EXPECT_TRUE(seed(Tier::Free));
    EXPECT_EQ(defaults()["model"], parsed(R"({"primary": "nimbra/velmora-lite-1",
        "fallbacks": ["nimbra/velmora-lite-2", "nimbra/velmora-lite-3", "nimbra/direct-orca-small"]})"));
    EXPECT_EQ(defaults()["memorySearch"]["sources"], parsed(R"(["memory", "sessions"])"));
    // The same tier again finds nothing to do, and must say so without reporting an error.
    EXPECT_EQ(errors_of([&] { EXPECT_FALSE(seed(Tier::Free)); }), "");

    EXPECT_TRUE(seed(Tier::StarterPlus));
    EXPECT_EQ(defaults()["model"]["primary"], "nimbra/direct-orca-large");
    EXPECT_EQ(marker()["owned"], "seeded");
    EXPECT_EQ(marker()["tier"], "starter_plus");
}

TEST_F(AgentDefaultsTest, TellsOurModelFromTheUsers) {
    struct Case {
        std::string_view primary;
        std::string_view marker;
        bool is_replaced;
    };
    // With no usable marker, the model itself decides: velmora-lite-2 counts as ours,
    // direct-orca-max as the user's. A marker is compared after spaces and repeated prefixes are
    // removed, so the third primary still matches "velmora-lite-1". A blank primary is no choice,
    // even if the marker says "user". A seeded marker that names another model means that the user
    // has changed it since.
    const Case cases[] = {
        {"nimbra/velmora-lite-2", "", true},
        {"nimbra/velmora-lite-2", "[]", true},
        {" nimbra/nimbra/velmora-lite-1", R"({"primary": "velmora-lite-1", "owned": "seeded"})", true},
        {" ", R"({"primary": "mine", "owned": "user"})", true},
        {"nimbra/direct-orca-max", "", false},
        {"nimbra/velmora-lite-2", R"({"primary": "nimbra/velmora-lite-1", "owned": "seeded"})", false},
        {"nimbra/velmora-lite-2", R"({"primary": "nimbra/velmora-lite-2", "owned": "user"})", false},
    };
    for (const auto& [primary, marker_text, is_replaced] : cases) {
        SCOPED_TRACE(fmt::format("{} with {}", primary, marker_text));
        store_defaults(fmt::format(R"({{"model": {{"primary": "{}"}}}})", primary), marker_text);
        EXPECT_EQ(seed(Tier::Pro), is_replaced);
        EXPECT_EQ(defaults()["model"]["primary"].get<std::string>(),
                  is_replaced ? "nimbra/direct-orca-large" : primary);
        // Leaving a model alone also records it as the user's, even where the marker said "seeded"
        // for a different one.
        EXPECT_EQ(marker()["owned"], is_replaced ? "seeded" : "user");
    }
}

TEST_F(AgentDefaultsTest, RepairsOlderForms) {
    // The prefix is added to "a" and "b", which the provider lists, and not to the unknown "x" and
    // "z". Empty fallbacks are dropped. Fallbacks beside the model move into it, and when there is
    // no model they are kept next to a seeded primary.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"model": " a"})", R"("nimbra/a")"},
        {R"({"model": {"primary": "x", "fallbacks": ["b", "", "nimbra/y", "z"]}})",
         R"({"primary": "x", "fallbacks": ["nimbra/b", "nimbra/y", "z"]})"},
        {R"({"model": "x", "fallbacks": ["a", "z"]})", R"({"primary": "x", "fallbacks": ["nimbra/a", "z"]})"},
        {R"({"fallbacks": ["z"]})", R"({"primary": "nimbra/velmora-lite-1", "fallbacks": ["z"]})"},
    };
    for (const auto& [before, model] : cases) {
        store_defaults(before);
        EXPECT_TRUE(seed(Tier::Free));
        EXPECT_EQ(defaults()["model"], parsed(model));
        EXPECT_FALSE(defaults().contains("fallbacks"));
    }
}

TEST_F(AgentDefaultsTest, ARepairChangesNoOwner) {
    for (const std::string_view owner : {"user", "seeded"}) {
        store_defaults(R"({"model": "nimbra/velmora-lite-1", "fallbacks": ["a"]})",
                       fmt::format(R"({{"primary": "nimbra/velmora-lite-1", "owned": "{}"}})", owner));
        EXPECT_TRUE(seed(Tier::Free));
        // The primary is the same in both rounds, so a move to the new tier's model depends on the
        // owner having survived the repair.
        EXPECT_EQ(seed(Tier::Pro), owner == "seeded");
    }
}

TEST_F(AgentDefaultsTest, TheLegacyRootKeyBecomesAMarker) {
    store(R"({"_velmoraTierSeed": 1, "agents": {"defaults": {"model": "nimbra/velmora-lite-1"}}})");
    // False speaks of the model alone: the old root key is taken out of the file all the same.
    EXPECT_FALSE(seed(Tier::Free));
    EXPECT_THAT(stored(), Not(HasSubstr("_velmoraTierSeed")));
    EXPECT_TRUE(seed(Tier::Pro));
}

TEST_F(AgentDefaultsTest, NoMarkerIsWrittenWhenTheDocumentIsNot) {
    store("{broken");
    EXPECT_FALSE(seed(Tier::Free));
    store("[]");
    // A folder in the place of the backup makes the copy fail, and with it the save.
    must(platform::create_folders(config.backup_path()));
    // The Result itself is tested here, as this must be a failure. The helper would take it for a
    // broken test, and checks the bool inside.
    EXPECT_FALSE(seed_tier_default_model(config, Tier::Free));
    EXPECT_FALSE(platform::path_exists(marker_file));
}

TEST_F(AgentDefaultsTest, ADiscardedPrimaryIsSeededAgain) {
    for (const auto* before : {R"({"model": "mine"})", R"({"model": {"primary": "mine"}})"}) {
        store_defaults(before, R"({"primary": "mine", "owned": "user"})");
        must(discard_primary_model(config));
        // The stored marker names the user as owner, but that protects a primary which exists, not
        // a missing one.
        EXPECT_TRUE(seed(Tier::Free));
    }
}

TEST_F(AgentDefaultsTest, MemorySearchIsOnlyEverAdded) {
    // A document that is no object is not replaced for the sake of these settings, and an explicit
    // null counts as a value already set.
    for (const auto* untouched : {"[]", R"({"agents": {"defaults": {"memorySearch": null}}})"}) {
        store(untouched);
        EXPECT_FALSE(must(write_memory_search_settings(config)));
        EXPECT_EQ(stored(), untouched);
    }
    // A number where an object is needed does give way, so that the settings have somewhere to go.
    store(R"({"agents": 1})");
    EXPECT_TRUE(must(write_memory_search_settings(config)));
    EXPECT_EQ(defaults()["memorySearch"]["experimental"], parsed(R"({"sessionMemory": true})"));
}

}  // namespace
}  // namespace tw::gateway
