#include "gateway/provider.h"

#include "gateway/config_fixture.h"
#include "gateway/stored_key.h"

namespace tw::gateway {
namespace {

using testing::ElementsAre;

class ProviderTest : public ConfigTest {
protected:
    NimbraProviderOutcome write(std::optional<Tier> tier) {
        return must(ensure_nimbra_provider_config_for_tier(config, tier));
    }

    [[nodiscard]] std::vector<std::string> model_ids() const {
        std::vector<std::string> ids;
        for (const Json provider = entry(); const Json& model : provider["models"])
            ids.push_back(model["id"]);
        return ids;
    }
};

TEST_F(ProviderTest, WritesNothingWithoutAKey) {
    home.write("roaming/vavorodo/vavorodo.json", "{broken");
    platform::set_env("NIMBRA_API_URL", " http://cloud/ ");
    const auto outcome = write(Tier::Pro);
    EXPECT_FALSE(outcome.configured);
    EXPECT_EQ(outcome.key_source, ApiKeySource::LoginRequired);
    EXPECT_EQ(outcome.endpoint, "http://cloud/");
    EXPECT_FALSE(platform::path_exists(config.path()));
}

TEST_F(ProviderTest, BuildsACompleteEntryThatARefreshLeavesAlone) {
    set_key(" key ");
    platform::set_env("NIMBRA_API_URL", "http://cloud/");
    const auto outcome = write(Tier::Free);
    EXPECT_EQ(outcome.key_source, ApiKeySource::Env);
    EXPECT_EQ(outcome.endpoint, "http://cloud");

    Json written = entry();
    EXPECT_THAT(model_ids(), ElementsAre("velmora-lite-1", "velmora-lite-2", "velmora-lite-3", "direct-orca-small"));
    EXPECT_EQ(written["models"][3], parsed(R"j({"id": "direct-orca-small", "name": "Cloud Orca Small (direct)",
        "maxTokens": 32768, "contextWindow": 131072, "reasoning": true})j"));
    EXPECT_EQ(written["params"]["tools"].size(), 8U);
    EXPECT_EQ(written["params"]["tools"][1]["function"]["name"], "list_dir");
    EXPECT_EQ(written["params"]["tools"][1]["function"]["parameters"]["required"], parsed(R"(["path"])"));
    EXPECT_EQ(written["params"]["tools"][4]["function"]["parameters"]["properties"]["patch"]["type"], "string");
    written.erase("models");
    written["params"].erase("tools");
    EXPECT_EQ(written, parsed(R"({"api": "openai-completions", "apiKey": "key", "baseUrl": "http://cloud/v1",
        "params": {"_stamped_tools_version": 9, "max_tokens": 8000, "tool_execution": "client"}})"));
    EXPECT_EQ(config.read()["plugins"], parsed(R"({"allow": ["nimbra", "workflow-ext"],
        "entries": {"nimbra": {"enabled": true}, "workflow-ext": {"enabled": true}}})"));

    // The gateway reloads a file that is replaced, so a refresh that changes nothing must leave the file itself.
    pin();
    EXPECT_EQ(write(Tier::Free).key_source, ApiKeySource::Existing);
    EXPECT_TRUE(is_pinned());
}

TEST_F(ProviderTest, ReplacesOnlyAKeyThatLeadsNowhere) {
    home.write("roaming/vavorodo/vavorodo.json", R"({"models": {"providers": {"nimbra": {"apiKey": " found "}}}})");
    platform::set_env("TW_SET", "value");
    const std::pair<std::string_view, bool> cases[] = {
        {R"("own")", true},
        {R"({"source": "env", "id": "TW_SET"})", true},
        {R"({"source": "file", "id": "key.txt"})", true},
        {R"({"source": "env", "id": "NIMBRA_API_KEY"})", false},
        {R"({"source": "file", "id": " "})", false},
        {R"(" ")", false},
        {"7", false},
    };
    for (const auto& [api_key, is_kept] : cases) {
        store_entry(fmt::format(R"({{"apiKey": {}}})", api_key));
        EXPECT_EQ(write(Tier::Free).key_source, ApiKeySource::SystemVavoRodo);
        EXPECT_EQ(entry()["apiKey"], is_kept ? parsed(api_key) : Json("found")) << api_key;
    }
}

TEST_F(ProviderTest, RepairsTheAddress) {
    set_key("key");
    platform::set_env("NIMBRA_API_URL", "http://cloud");
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(" ")", "http://cloud/v1"},
        {"null", "http://cloud/v1"},
        {R"("http://own/")", "http://own/v1"},
        {R"("http://own/api")", "http://own/api"},
    };
    for (const auto& [base_url, expected] : cases) {
        store_entry(fmt::format(R"({{"apiKey": "key", "baseUrl": {}}})", base_url));
        write(Tier::Free);
        EXPECT_EQ(entry()["baseUrl"].get<std::string>(), expected);
    }
}

TEST_F(ProviderTest, PrunesOnlyOnceTheTierIsKnown) {
    store_entry(R"({"apiKey": "key", "baseUrl": "http://cloud/v1",
        "models": [{"id": "velmora-relay-fern", "maxTokens": 4000}, {"id": "Velmora-Main"}]})");
    write(std::nullopt);
    EXPECT_EQ(entry()["models"][0],
              parsed(R"({"id": "velmora-relay-fern", "maxTokens": 4000, "contextWindow": 131072, "reasoning": true})"));
    write(Tier::Pro);
    EXPECT_EQ(model_ids().size(), 21U);
    write(Tier::Free);
    EXPECT_THAT(model_ids(),
                ElementsAre("Velmora-Main", "velmora-lite-1", "velmora-lite-2", "velmora-lite-3", "direct-orca-small"));
}

TEST_F(ProviderTest, RewritesOnlyStaleTools) {
    const std::pair<std::string_view, std::size_t> cases[] = {
        {R"("tools": [1], "_stamped_tools_version": 9)", 1},
        {R"("tools": "none")", 1},
        {R"("tools": [1], "_stamped_tools_version": 8)", 8},
        {R"("tools": [], "_stamped_tools_version": 9)", 8},
        {R"("tools": [1], "_stamped_tools_version": -1)", 8},
        {R"("tools": [1], "_stamped_tools_version": 9.5)", 8},
    };
    for (const auto& [params, tool_count] : cases) {
        store_entry(fmt::format(R"({{"apiKey": "k", "baseUrl": "b", "params": {{"max_tokens": 1, {}}}}})", params));
        write(Tier::Free);
        EXPECT_EQ(entry()["params"]["tools"].size(), tool_count) << params;
        EXPECT_EQ(entry()["params"]["max_tokens"], 1);
    }
}

TEST_F(ProviderTest, RespectsTheUsersPluginSettings) {
    set_key("key");
    store(R"({"models": 5, "plugins": {"allow": "all", "entries": {"workflow-ext": {"enabled": false}}}})");
    write(Tier::Free);
    EXPECT_EQ(config.read()["plugins"], parsed(R"({"allow": "all",
        "entries": {"nimbra": {"enabled": true}, "workflow-ext": {"enabled": false}}})"));
}

TEST_F(ProviderTest, TheKeyGoesInAtSignInAndOutAtSignOut) {
    set_key("new");
    EXPECT_FALSE(replace_secret_ref_with_literal(config));
    EXPECT_FALSE(must(restore_api_key_secret_ref(config)));

    store_entry(R"({"apiKey": "old"})");
    must(replace_secret_ref_with_literal(config));
    set_key(" ");
    EXPECT_TRUE(publish_env_key_from_chat_json(config));
    EXPECT_EQ(platform::get_env("NIMBRA_API_KEY"), "new");

    EXPECT_TRUE(must(restore_api_key_secret_ref(config)));
    EXPECT_EQ(entry()["apiKey"], parsed(R"({"id": "NIMBRA_API_KEY", "provider": "default", "source": "env"})"));
    set_key("");
    EXPECT_FALSE(publish_env_key_from_chat_json(config));
    EXPECT_FALSE(provider_status(config).has_key);
}

TEST_F(ProviderTest, SignOutBlanksOurKeyInDamagedFiles) {
    set_key("current");
    store(R"(ey": "current", "baseUrl": )");
    home.write("roaming/Tidewell/chat.json.bad",
               R"({"nimbra": {"enabled": true}, "own": {"apiKey": "theirs"}, "nimbra": {"apiKey": "earlier", "m)");
    EXPECT_FALSE(must(restore_api_key_secret_ref(config)));
    EXPECT_EQ(stored(), R"(ey": "", "baseUrl": )");
    EXPECT_EQ(must(platform::read_file(config.backup_path())),
              R"({"nimbra": {"enabled": true}, "own": {"apiKey": "theirs"}, "nimbra": {"apiKey": "", "m)");
}

}  // namespace
}  // namespace tw::gateway
