/*
 * Drives PairingCommands against a fake registry and real files in a temporary home. The fixture
 * leaves an identity file on disk, but a `commands` object knows nothing of it until it registers
 * or restores, so most tests begin with one of the two. They then check three places that have to
 * agree: the status in memory, the files, and the requests that the registry received. A restart
 * is played by building a second PairingCommands over the same files.
 */
#include <limits>

#include "pairing/desktop_fixture.h"

namespace tw::pairing {
namespace {

using test::error_of;
using test::must;
using testing::EndsWith;
using testing::StartsWith;

using Commands = DesktopFixture;

TEST_F(Commands, NeedARegistration) {
    const auto* refusal = "invalid input: desktop is not registered yet (call tw_register_desktop first)";
    EXPECT_EQ(error_of(commands.initiate_pair("", "")), refusal);
    EXPECT_EQ(error_of(commands.list_paired_devices()), refusal);
    EXPECT_EQ(error_of(commands.revoke_device({})), refusal);
    EXPECT_EQ(error_of(commands.set_drop_folder("")), refusal);
    EXPECT_EQ(error_of(commands.unregister_desktop()), refusal);
    // Registering checks its own arguments instead of asking for an earlier registration, and does
    // so before anything is sent.
    EXPECT_EQ(error_of(commands.register_desktop("", "")), "invalid input: desktop_pubkey_b64 is empty");
    EXPECT_FALSE(commands.pairing_status().registered);
    EXPECT_TRUE(registry.requests().empty());

    // The fixture's route answers for the id in the identity file. This call gets a 404, so it
    // went out under another id, and a failed registration must leave no id behind.
    EXPECT_THAT(error_of(commands.register_desktop("key", "print")), EndsWith(R"(HTTP 404: {"detail":"Not Found"})"));
    EXPECT_FALSE(commands.instance_id());
}

TEST_F(Commands, RegisterWithTheKeyOfTheMoment) {
    // Without HOSTNAME and with a blank name given, the desktop registers under the default name
    // seen in the body below.
    platform::unset_env("HOSTNAME");
    // `commands` was built while the key was still "key". That "newer" is sent shows that the key
    // is read at each request, not kept from the start.
    platform::set_env(cloud::kKeyVariable, "newer");
    const auto registration = must(commands.register_desktop_self(" "));
    platform::unset_env(cloud::kKeyVariable);
    EXPECT_EQ(must(commands.register_desktop("other", "print")).instance_id, id);

    const auto sent = registry.requests("PUT " + path);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(
        sent[0].body,
        fmt::format(
            R"({{"endpoint_kind":"lan_or_relay","fingerprint":"{}","instance_name":"Tidewell Desktop","public_key":"{}"}})",
            must(load_identity(files.identity)).value().fingerprint,
            registration.desktop_pubkey_b64));
    EXPECT_EQ(net::find_header(sent[0].headers, "Authorization"), "Bearer newer");
    // Without a key too, and with no header of our own that the registry does not ask for. The blank after "Bearer"
    // is lost on the way, as HTTP allows.
    EXPECT_EQ(net::find_header(sent[1].headers, "Authorization"), "Bearer");
    EXPECT_EQ(net::find_header(sent[1].headers, "Accept"), "*/*");
}

TEST_F(Commands, JoinTheRegistrysAddressAsGivenLessTheSlashesAtItsEnd) {
    for (const auto* end : {"", "/", "///", "/v1"}) {
        platform::set_env("NIMBRA_BASE", registry.url() + end);
        // The result is ignored because the last address leads to a path without a route. What
        // counts is the target that was asked for.
        std::ignore = commands.register_desktop_self("");
    }
    std::vector<std::string> targets;
    for (const auto& request : registry.requests()) {
        targets.push_back(request.target);
    }
    // The paths start with "/v1", so an address that ends in it names another service.
    EXPECT_EQ(targets, (std::vector<std::string>{path, path, path, "/v1" + path}));
}

TEST_F(Commands, NeverReplaceADamagedIdentity) {
    // A lone "{" is an unfinished object. The file must keep it, since a new identity written over
    // it would destroy what could still be rescued.
    home.write("pairing/identity.json", "{");
    EXPECT_THAT(error_of(commands.register_desktop_self("")),
                StartsWith("session storage error: pairing identity file is corrupt: "));
    EXPECT_EQ(must(platform::read_file(files.identity)), "{");
}

TEST_F(Commands, RememberTheDropFolderAcrossARestart) {
    must(commands.register_desktop_self(""));
    EXPECT_EQ(commands.pairing_status().drop_folder, "/drop");
    registry.on("PUT " + path + "/drop-folder",
                [](const auto& request) { return net::HttpResponse{200, request.body}; });
    // The blanks around the path are trimmed before it is sent, and the echoing route confirms the
    // trimmed value.
    EXPECT_EQ(must(commands.set_drop_folder(" /new ")), "/new");

    PairingCommands restarted(files, cloud::signed_in_client);
    // Restoring sends nothing to the registry, so the folder reported next can come only from the
    // file.
    EXPECT_EQ(must(restarted.restore_pairing_identity()), id);
    EXPECT_EQ(restarted.pairing_status().drop_folder, "/new");
}

TEST_F(Commands, KeepTheOldDropFolderEverywhereWhenTheNewOneCannotBeSaved) {
    must(commands.register_desktop_self(""));
    const auto route = "PUT " + path + "/drop-folder";
    registry.on(route, [](const auto& request) { return net::HttpResponse{200, request.body}; });
    // A folder in the place of the file, which no write can replace.
    must(platform::remove_file(*files.drop_folder));
    must(platform::create_folders(*files.drop_folder / "x"));

    EXPECT_THAT(
        error_of(commands.set_drop_folder("/new")),
        StartsWith("session storage error: the drop folder stays /drop, because /new could not be saved here: "));
    EXPECT_EQ(commands.pairing_status().drop_folder, "/drop");
    const auto sent = registry.requests(route);
    // The first request sets /new. Saving then fails, so a second one gives /drop back, and
    // registry, file and status do not drift apart.
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent.back().body, R"({"mobile_drop_folder":"/drop"})");

    // The count includes the request being answered. The odd one, which sets the new folder, gets
    // 200; the even one after it, which should give back /drop, gets 503. So both the saving and
    // the way back fail, and the error has to tell both.
    registry.on(route, [&](const auto& request) {
        return net::HttpResponse{registry.requests(route).size() % 2 == 1 ? 200 : 503, request.body};
    });
    EXPECT_THAT(error_of(commands.set_drop_folder("")),
                testing::AllOf(StartsWith("session storage error: the registry has the drop folder none, but it "
                                          "could not be saved here: "),
                               testing::HasSubstr("; nor could the registry be given back the one before (/drop): ")));
    EXPECT_EQ(commands.pairing_status().drop_folder, "/drop");
}

TEST_F(Commands, TellADamagedDropFolderAndKeepACopyBeforeWritingOverIt) {
    must(commands.register_desktop_self(""));
    const auto whole = must(platform::read_file(*files.drop_folder));
    // Half of a JSON object ends too early for the parser, as after a write that was broken off.
    const auto half = whole.substr(0, whole.size() / 2);
    home.write("pairing/drop_folder.json", half);

    PairingCommands restarted(files, cloud::signed_in_client);
    // A damaged drop folder does not stop the restart: the identity is restored, and the damage is
    // told in the status while the file stays as it was.
    must(restarted.restore_pairing_identity());
    const auto status = restarted.pairing_status();
    EXPECT_EQ(status.drop_folder, "");
    EXPECT_THAT(status.drop_folder_damage, testing::HasSubstr("EOF while parsing"));
    EXPECT_EQ(must(platform::read_file(*files.drop_folder)), half);

    registry.on("PUT " + path + "/drop-folder",
                [](const auto& request) { return net::HttpResponse{200, request.body}; });
    EXPECT_EQ(must(restarted.set_drop_folder("/new")), "/new");
    // The damaged text is copied aside before the new folder takes its place, and only then is the
    // damage gone from the status.
    EXPECT_EQ(must(platform::read_file(damaged_copy_of(*files.drop_folder))), half);
    EXPECT_EQ(restarted.pairing_status().drop_folder_damage, "");
    EXPECT_EQ(PairingCommands(files, cloud::signed_in_client).restore_pairing_identity().value(), id);
}

TEST_F(Commands, OfferANewIdentityInPlaceOfADamagedOne) {
    // While the file on disk can be read, the command refuses, so a good identity cannot be thrown
    // away by mistake.
    EXPECT_EQ(error_of(commands.replace_damaged_identity()), "invalid input: the pairing identity is not damaged");
    const auto whole = must(platform::read_file(files.identity));
    const auto half = whole.substr(0, whole.size() / 2);
    home.write("pairing/identity.json", half);
    EXPECT_THAT(error_of(commands.restore_pairing_identity()),
                StartsWith("session storage error: pairing identity file is corrupt: "));
    EXPECT_THAT(commands.pairing_status().identity_damage, StartsWith("pairing identity file is corrupt: "));

    // The registry knows only the old one yet, and refuses the new: that is left for the next registration.
    EXPECT_THAT(error_of(commands.replace_damaged_identity()), EndsWith(R"(HTTP 404: {"detail":"Not Found"})"));
    // Although the call reported an error, the exchange on disk is complete: the old text is in
    // the copy, and a new identity with another id is in the file.
    EXPECT_EQ(must(platform::read_file(damaged_copy_of(files.identity))), half);
    EXPECT_EQ(commands.pairing_status().identity_damage, "");
    const auto fresh = must(load_identity(files.identity)).value().instance_id.text();
    EXPECT_NE(fresh, id);
    // Once the registry accepts the new id, registering again picks up the identity already
    // written instead of making a third one.
    registry.on("PUT /v1/users/me/desktops/" + fresh, 200, "{}");
    EXPECT_EQ(must(commands.register_desktop_self("")).instance_id, fresh);
}

TEST_F(Commands, UnregisterForGoodEvenWhenTheRegistryHasForgottenTheDesktop) {
    must(commands.restore_pairing_identity());
    must(commands.initiate_pair(phone_key, "Phone"));
    // The body says 404 but the status is 500. Only the status may decide, so this is a failure
    // and the session stays.
    registry.on("DELETE " + path, 500, "404");
    EXPECT_EQ(error_of(commands.unregister_desktop()),
              fmt::format("Nimbra request failed: DELETE {}{} -> HTTP 500: 404", registry.url(), path));
    EXPECT_EQ(commands.pairing_status().active_session_count, 1U);

    // A real 404 means that the registry has no such desktop, which is what was wanted. It counts
    // as success: the status is as empty as a new one, and no identity is left to restore.
    registry.on("DELETE " + path, 404, "");
    must(commands.unregister_desktop());
    EXPECT_EQ(json::compact(commands.pairing_status()), json::compact(PairingStatus()));
    EXPECT_EQ(must(commands.restore_pairing_identity()), std::nullopt);
}

TEST_F(Commands, RevokeOnlyThatPhonesSession) {
    must(commands.restore_pairing_identity());
    must(commands.initiate_pair(phone_key, "One"));
    must(commands.initiate_pair(phone_key, "Two"));
    // The device id is made on this side and sent with the pairing. Restoring sent nothing, so
    // request 0 is the pairing of "One".
    const auto device = json::text_at(must(json::parse_json_value(registry.requests()[0].body)), {"device_id"}).value();
    // No route takes the DELETE yet, so the registry refuses, and a refused revocation must not
    // end the session here.
    EXPECT_FALSE(commands.revoke_device(Uuid::parse(device).value()));
    EXPECT_EQ(commands.pairing_status().active_session_count, 2U);

    registry.on("DELETE " + path + "/paired-devices/" + device, 204, "");
    must(commands.revoke_device(Uuid::parse(device).value()));
    EXPECT_EQ(commands.pairing_status().active_session_count, 1U);
}

TEST_F(Commands, ListWhateverTheRegistryHolds) {
    must(commands.restore_pairing_identity());
    const auto list = [&](std::string body) {
        registry.on("GET " + path + "/paired-devices", 200, std::move(body));
        const auto devices = commands.list_paired_devices();
        return devices ? json::compact(*devices) : devices.error().text;
    };
    // A bad field is dropped, not the whole device: "x" is no UUID and -5 no valid time, but 9
    // stays. The entry 3 is no object and becomes an empty device, so the list keeps its length.
    EXPECT_EQ(list(R"({"paired_devices":[{"device_id":"x","phone_pubkey_fp":"f","paired_at":-5,"last_seen_at":9},3]})"),
              json::compact(std::vector<PairedDevice>{{.phone_pubkey_b64 = "f", .last_seen_at_unix = 9}, {}}));
    // The id comes out in lower case, and the registry's `phone_pubkey_fp` is passed on under the
    // name `phone_pubkey_b64`.
    EXPECT_EQ(list(R"({"paired_devices":[{"device_id":"00112233-4455-6677-8899-AABBCCDDEEFF","device_name":"p",)"
                   R"("phone_pubkey_fp":"f","paired_at":1,"last_seen_at":2}]})"),
              R"([{"device_id":"00112233-4455-6677-8899-aabbccddeeff","device_name":"p","phone_pubkey_b64":"f",)"
              R"("paired_at_unix":1,"last_seen_at_unix":2}])");
    EXPECT_EQ(list(R"({"paired_devices":{"a":1}})"), "[]");
    EXPECT_THAT(list(""), StartsWith("Nimbra returned malformed JSON: "));
    // One byte more than 10 MiB ends as a failed read, before any JSON is parsed.
    EXPECT_THAT(list(std::string((10 * 1024 * 1024) + 1, ' ')), StartsWith("Nimbra request failed: read body: "));
}

// `insert_session` takes an id, a lifetime and the present time, all in seconds, and returns when
// the session ends. The lifetime is brought into the range from 1 to 31,536,000, which is 365 days
// of 86,400 seconds.
TEST(Sessions, LiveFromASecondToAYear) {
    constexpr auto kLast = std::numeric_limits<std::uint64_t>::max();
    PairingState state;
    EXPECT_EQ(error_of(state.insert_session({}, 1, 0)), "session_id cannot be empty");
    // Five seconds from one below the maximum would overflow. The sum stops at the maximum instead
    // of wrapping round to a time long past.
    EXPECT_EQ(must(state.insert_session({"a"}, 5, kLast - 1)), kLast);
    EXPECT_EQ(must(state.insert_session({"a"}, 40'000'000, 0)), 31'536'000U);
    EXPECT_EQ(must(state.insert_session({"b"}, 0, 100)), 101U);
    // Three inserts leave two sessions, because the second "a" replaced the first. At 101 "b" has
    // ended: a session is over at its end time, not a second later.
    EXPECT_EQ(state.active_session_count(100), 2U);
    EXPECT_EQ(state.active_session_count(101), 1U);
    EXPECT_EQ(state.cleanup_expired(101), 1U);
}

}  // namespace
}  // namespace tw::pairing
