/*
 * Checks in which order secrets are listed and how a listing is cut into pages. The first tests
 * build a Listing by hand from the vault's summaries and the entries in memory; the last goes
 * through a vault file and list_part, where both sources meet. Newest comes first, and a tie keeps
 * the stored order.
 */
#include "secrets/listing.h"

#include <limits>

#include "secrets/vault_fixture.h"

namespace tw::secrets {
namespace {

using test::must;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

constexpr auto kAll = std::numeric_limits<std::uint64_t>::max();

/// A vault of secrets named S0, S1… after their place, with these stamps.
Vault::Summaries stored(const std::vector<std::string>& stamps) {
    auto summaries = std::make_shared<std::vector<SecretSummary>>();
    for (std::size_t index = 0; index < stamps.size(); ++index)
        summaries->push_back({.name = fmt::format("S{}", index), .created_at = stamps[index], .value_len = 1});
    return summaries;
}

// Marks what is not from the vault, so that an expected list also shows which of two secrets with
// one name was kept.
std::vector<std::string> names(const std::vector<SecretListEntry>& secrets) {
    std::vector<std::string> names;
    for (const auto& secret : secrets)
        names.push_back(secret.lifetime == Lifetime::Vault ? secret.name : secret.name + " in memory");
    return names;
}

TEST(Listing, NewestFirstByEachFormOfStampAndAsStoredWithinOneTime) {
    // Stamps compare as times, not as text: epoch:999999999 is older than epoch:1767225600
    // although 9 sorts after 1. In the second case epoch:1767225600 is midnight UTC on 1 January
    // 2026, one hour before S2 and one after S0. Stamps that can't be read go last, in stored
    // order.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        // Stored oldest first, as the vault stores them, with two of one second.
        {{"epoch:999999999", "epoch:1767225600", "epoch:1767225600", "epoch:1767225601"}, {"S3", "S1", "S2", "S0"}},
        {{"2025-12-31T23:00:00Z", "epoch:1767225600", "2026-01-01T01:00:00+00:00", "2025-12-31"},
         {"S2", "S1", "S0", "S3"}},
        {{"2026-01-02T00:00:00Z", "", "epoch:1767225600", "2026-01-02T00:00:00.000Z", "not a time", "epoch:1x"},
         {"S0", "S3", "S2", "S1", "S4", "S5"}},
    };
    for (const auto& [stamps, expected] : cases)
        EXPECT_EQ(names(Listing(stored(stamps), {}).part(0, kAll)), expected) << stamps.front();
}

TEST(Listing, ASecretInMemoryHidesTheVaultsOfItsNameAndTakesItsPlace) {
    const auto in_memory = [](std::string name, std::string stamp) {
        return SecretListEntry{.name = std::move(name), .lifetime = Lifetime::Once, .created_at = std::move(stamp)};
    };
    // S0 takes the stamp from memory but keeps its stored place, so among the three of epoch:2 it
    // precedes S1. NEW has no stored place and follows them, though it was passed first.
    const Listing listing(stored({"epoch:1", "epoch:2", "epoch:2"}),
                          {in_memory("NEW", "epoch:2"), in_memory("S0", "epoch:2"), in_memory("S2", "epoch:3")});
    EXPECT_THAT(names(listing.part(0, kAll)), ElementsAre("S2 in memory", "S0 in memory", "S1", "NEW in memory"));
    EXPECT_THAT(names(listing.part(1, 2)), ElementsAre("S0 in memory", "S1"));
    EXPECT_THAT(listing.part(4, 1), IsEmpty());
    // A null pointer in place of the summaries counts as an empty vault.
    EXPECT_THAT(names(Listing(nullptr, {in_memory("NEW", "")}).part(0, kAll)), ElementsAre("NEW in memory"));
}

using SecretsListingTest = VaultFixture;

TEST_F(SecretsListingTest, APartOfTheVaultAndOfMemoryComesInThePagesOrder) {
    home.write("secrets.json", R"([{"name":"A","value":"a","created_at":"epoch:1"},
                                   {"name":"B","value":"b","created_at":"epoch:2"},
                                   {"name":"C","value":"c","created_at":"epoch:3"}])");
    // This B hides the stored one and is stamped now, which puts it before C.
    must(secrets.set_friendly("b", "session", "per_session", "key"));

    EXPECT_THAT(json::compact(secrets.list_part(0, 1)),
                StartsWith(R"({"secrets":[{"name":"B","lifetime":"per_session","ephemeral":true,"value_len":7,)"));
    const auto rest = secrets.list_part(1, 5);
    EXPECT_THAT(names(rest.secrets), ElementsAre("C", "A"));
    EXPECT_EQ(rest.offset, 1);
    EXPECT_EQ(rest.total, 3);
    // An offset past the end comes back as the total, here 3 for the 7 that was asked.
    EXPECT_EQ(json::compact(secrets.list_part(7, 1)), R"({"secrets":[],"offset":3,"total":3})");

    // With the copy in memory gone, the vault's B shows again, at its own time between C and A.
    EXPECT_EQ(secrets.clear_session_ephemerals(), 1);
    EXPECT_THAT(names(secrets.list_part(0, kAll).secrets), ElementsAre("C", "B", "A"));
}

}  // namespace
}  // namespace tw::secrets
