/*
 * Covers what is settled before the interface starts: the options on the command line, the place
 * of the session file and the fields read from it. The tests fix which source wins when several
 * are given.
 */
#include "base/product.h"
#include "base/text.h"
#include "support/temp_home.h"
#include "terminal_ui/command_line.h"
#include "terminal_ui/fixtures.h"
#include "terminal_ui/session.h"

namespace tw::terminal_ui {
namespace {

Result<CliOptions> parse(const std::vector<std::string>& arguments) {
    return parse_arguments(arguments);
}

// An option takes the next argument as its value even if that looks like an option, so "--help"
// becomes a path here and help stays off.
TEST(CommandLine, TakesWhateverFollowsAnOptionAndKeepsTheLast) {
    const auto options =
        must(parse({"--session-file", "--help", "--nimbra-base", "a", "--nimbra-base", "b", "--log-level", "WARN"}));
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.session_file, to_path("--help"));
    EXPECT_EQ(options.nimbra_base, "b");
    EXPECT_EQ(options.log_level, LogLevel::Quiet);
}

// Asking for help does not end the parsing, so a later bad argument is still reported. A value
// joined with "=" is not split off.
TEST(CommandLine, NamesTheFirstBadArgument) {
    EXPECT_EQ(error_of(parse({"--help", "--nimbra-base=x"})), "unknown arg: --nimbra-base=x");
    EXPECT_EQ(error_of(parse({"-V", "--nimbra-base"})), "--nimbra-base needs a value");
    EXPECT_EQ(error_of(parse({"--log-level", "Loud", "-x"})), "unknown log level: Loud");
}

TEST(Session, IsLookedForByTheFirstVariableThatIsSet) {
    const test::TempHome home;
    // The variables are removed one by one, because each hides those after it.
    platform::set_env("HOME", "home");
    platform::set_env("XDG_DATA_HOME", "data");
    EXPECT_EQ(default_session_path(), to_path("data/velmora/session.json"));
    platform::unset_env("XDG_DATA_HOME");
    EXPECT_EQ(default_session_path(), to_path("home/.local/share/velmora/session.json"));
    platform::unset_env("HOME");
    EXPECT_EQ(default_session_path(), to_path("./velmora/session.json"));
}

TEST(Session, TakesEachFieldFromItsFirstKeyThatIsPresent) {
    const test::TempHome home;
    const auto read = [&](std::string_view content) {
        const auto session = read_session(home.write("session.json", content));
        return session ? join(std::array{session->token, session->nimbra_base, session->email}, "|")
                       : session.error().text;
    };
    // The reader's order of keys counts, not the file's: "jwt" wins over the earlier
    // "access_token". The blank in " b" is kept.
    EXPECT_EQ(read(R"({"access_token":"c","jwt":" b","base_url":"u","user_email":"e"})"), " b|u|e");
    // A key that is present ends the search even when its value is unusable: the null hides
    // "api_base", so the default root is taken, and the token 1 below hides "jwt".
    EXPECT_EQ(read(R"({"token":"a","nimbra_base":null,"api_base":"u"})"),
              fmt::format("a|{}|unknown", product::kCloudRoot));
    EXPECT_EQ(read(R"({"token":1,"jwt":"b"})"), "session file has no token field");
    EXPECT_EQ(read(R"(["token"])"), "session file has no token field");
    EXPECT_THAT(read(R"({"token":"a"} x)"), testing::StartsWith("session file is not JSON: "));
    EXPECT_THAT(read("\xFF"), testing::StartsWith("could not read session file " + to_text(home / "session.json")));
}

}  // namespace
}  // namespace tw::terminal_ui
