/*
 * Runs a `Marketplace` against a fake cloud server and a catalog file in a temporary home. The
 * first tests check the requests that go out, those refused beforehand and the wording of errors.
 * The later ones leave the server without a usable answer, so that listings come from the catalog
 * and the registry on this machine.
 */
#include "modules/marketplace.h"

#include "modules/fixture.h"
#include "support/fake_server.h"

namespace tw::modules {
namespace {

// Some entries are malformed on purpose: a tag and a name that are numbers, an id that is a
// number, and an element that is no object. Listings are expected to hold just `b`, `weather` and
// `a`.
constexpr const char* kCatalog = R"([
    {"id": "b", "name": "beta", "version": "10.0", "category": "Tools", "tags": ["x", 3, "y"]},
    {"id": "weather", "name": "Älpha", "version": "9.0", "category": "TOOLS"},
    {"id": "a", "name": 5},
    {"id": 7, "category": "alpha"},
    "no object"])";

std::vector<std::string> ids_in(const json::Value& listing) {
    std::vector<std::string> ids;
    for (const auto& module : listing.at("modules")) {
        ids.push_back(module.at("id").get<std::string>());
    }
    return ids;
}

class MarketplaceTest : public testing::Test {
protected:
    // The members are already built when this body runs: the server's address is known, and
    // `market` sees these variables only by reading them at a later call.
    MarketplaceTest() {
        platform::set_env("NIMBRA_BASE", cloud.url() + "/v1");
        platform::set_env("NIMBRA_API_KEY", "key");
        home.write("modules-catalog.json", kCatalog);
        registry.insert({home.path(), must(json::parse<ModuleManifest>(manifest_text("1.5")))});
    }

    test::TempHome home;
    test::FakeServer cloud;
    ModuleRegistry registry;
    // Must stay below `home` and `registry`, since members are built in the order of declaration
    // and this one uses both.
    Marketplace market{registry, home.path()};
};

TEST_F(MarketplaceTest, SendsWhatItIsGivenAndPassesTheAnswerOn) {
    for (const auto* route : {"GET /v1/categories", "GET /v1/marketplace/modules", "POST /v1/modules/a/b/run"}) {
        cloud.on(route, 200, "[1]");
    }
    EXPECT_EQ(json::compact(must(market.categories())), "[1]");
    std::ignore = market.listing("AI & Tools", "recent");
    std::ignore = market.listing("", "");
    // The slash in the id must go out as `%2F`, or it would split the id into two parts of the
    // path.
    std::ignore = market.run("a/b", "go", {{"n", 1}}, std::nullopt);

    std::vector<std::string> sent;
    for (const auto& request : cloud.requests()) {
        // A request without an `Authorization` header leaves the middle part empty, which is how
        // the categories show that they are asked for without the key.
        sent.push_back(fmt::format(
            "{}|{}|{}", request.target, net::find_header(request.headers, "Authorization").value_or(""), request.body));
    }
    EXPECT_THAT(sent,
                ElementsAre("/v1/categories||",
                            "/v1/marketplace/modules?category=AI%20%26%20Tools&sort=recent|Bearer key|",
                            "/v1/marketplace/modules|Bearer key|",
                            R"(/v1/modules/a%2Fb/run|Bearer key|{"tool":"go","inputs":{"n":1},"surface":"tidewell"})"));
}

TEST_F(MarketplaceTest, SendsNothingThatItCanRefuseItself) {
    EXPECT_EQ(error_of(market.listing({}, "Recent")), "invalid sort: Recent");
    // With the key gone, a missing argument must still be reported first; only calls with good
    // arguments get as far as "not logged in".
    platform::unset_env("NIMBRA_API_KEY");
    EXPECT_EQ(error_of(market.install("")), "module_id is required");
    EXPECT_EQ(error_of(market.run("a", "", {}, {})), "tool is required");
    EXPECT_EQ(error_of(market.listing({}, {})), "not logged in");
    EXPECT_EQ(error_of(market.uninstall("a")), "not logged in");
    EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(MarketplaceTest, ErrorsNameThePathTheStatusAndTheStartOfTheBody) {
    // 511 bytes and the two of "é" make 513, so a cut after 512 would split the letter. The
    // message must drop it whole.
    const std::string start(511, 'x');
    cloud.on("GET /v1/modules/installed", 404, start + "é");
    cloud.on("GET /v1/categories", 500, "");
    cloud.on("POST /v1/modules/uninstall", 200, "");
    EXPECT_EQ(error_of(market.installed()), "/v1/modules/installed: HTTP 404: " + start + "…");
    EXPECT_EQ(error_of(market.categories()), "/v1/categories: " + cloud.url() + "/v1/categories: status code 500");
    EXPECT_THAT(error_of(market.uninstall("a")), StartsWith("parse /v1/modules/uninstall: EOF"));
    EXPECT_THAT(error_of(market.install("a")), StartsWith("Module downloads are temporarily unavailable"));
}

TEST_F(MarketplaceTest, FallsBackOnWhatIsOnThisMachine) {
    // No route is set yet, so this comes from the catalog and lacks the flag that the 401 and 403
    // below bring.
    const auto offline = must(market.listing({}, {}));
    EXPECT_FALSE(offline.contains("auth_degraded"));
    // The name 5 is not text, so the id takes its place; the other fields show the defaults for
    // what the entry leaves out.
    EXPECT_EQ(
        json::compact(offline.at("modules").at(0)),
        R"({"category":"Other","description":"","icon":"🧩","id":"a","installed":false,"installed_version":null,)"
        R"("min_tw_version":null,"name":"a","publisher":"Velmora Cloud","subtitle":null,"tags":[],"version":"0.0.0"})");
    EXPECT_EQ(json::compact(offline.at("modules").at(1).at("tags")), R"(["x","y"])");
    EXPECT_EQ(json::text_at(offline.at("modules").at(2), {"installed_version"}), "1.5");
    // Categories are counted over raw entries: `a` and the bare string, which have none, make the
    // two under "Other". Spelling counts here, so "TOOLS" stands apart from "Tools", while the
    // filter "tools" below finds both.
    EXPECT_THAT(
        json::compact(must(market.categories())),
        StartsWith(R"({"categories":[{"count":2,"id":"Other","name":"Other","slug":"Other"},{"count":1,"id":"TOOLS")"));

    cloud.on("GET /v1/marketplace/modules", 403, "");
    cloud.on("GET /v1/modules/installed", 401, "");
    for (const auto& answer : {must(market.listing("tools", "recent")), must(market.installed())}) {
        EXPECT_TRUE(answer.value("auth_degraded", false));
        EXPECT_THAT(answer.value("message", ""), HasSubstr("sign in"));
        EXPECT_EQ(ids_in(answer).at(0), "weather");
    }
}

TEST_F(MarketplaceTest, TheShippedCatalogIsFilteredSortedAndReadAfresh) {
    EXPECT_THAT(ids_in(must(market.listing({}, "top_rated"))), ElementsAre("a", "b", "weather"));
    // An empty sort keeps the catalog's own order, unlike no sort at all, which gave `a`, `b`,
    // `weather` in the test above.
    EXPECT_THAT(ids_in(must(market.listing({}, ""))), ElementsAre("b", "weather", "a"));
    EXPECT_THAT(ids_in(must(market.listing("tools", "recent"))), ElementsAre("weather", "b"));
    // The same `market` must see the change, so the catalog is read at each listing. An object in
    // place of the list gives no modules and no error.
    home.write("modules-catalog.json", "{}");
    EXPECT_THAT(ids_in(must(market.listing({}, {}))), ElementsAre());
}

}  // namespace
}  // namespace tw::modules
