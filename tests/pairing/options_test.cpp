/*
 * Tests how `parse_pair_options` reads the command line and the TIDEWELL_PAIR_PORT variable, with
 * the error texts that a user sees.
 */
#include "pairing/options.h"

#include "support/results.h"
#include "support/temp_home.h"

namespace tw::pairing {
namespace {

using test::error_of;
using test::must;
using Args = std::vector<std::string>;

TEST(PairOptions, TheFirstBadArgumentIsNamed) {
    // Arguments are read from left to right. A flag that needs a value takes the next argument
    // whatever it looks like: "-h" is a bad port, not a call for help, and "--print-info" becomes
    // the identity file's name, so the clash with "--ephemeral-identity" is what gets reported. A
    // bad value also wins over a later "--help".
    const std::vector<std::pair<Args, std::string>> cases = {
        {{"--port", "1023"}, "--port value '1023' is not a valid integer in 1024-65535 (use 0 for OS-assigned)"},
        {{"--port", "65536"}, "--port value '65536'"},
        {{"--port", "-h"}, "--port value '-h'"},
        {{"--port"}, "flag --port requires a value\n\nRun with --help for usage."},
        {{"--bind", "wifi", "--help"}, "--bind value 'wifi' is not recognized (use loopback|lan|tailnet)"},
        {{"--log-level", "loud"}, "--log-level value 'loud' is not recognized (use silent|info|debug)"},
        {{"--run-mode", "foreground"}, "unknown flag: --run-mode\n\n"},
        {{"--detach"}, "--detach is not supported"},
        {{"--ephemeral-identity", "--identity-file", "--print-info"}, "--identity-file and --ephemeral-identity are"},
    };
    for (const auto& [args, error] : cases) {
        EXPECT_THAT(error_of(parse_pair_options(args)), testing::StartsWith(error));
    }
}

TEST(PairOptions, TheEnvironmentGivesThePortOnlyWhenNoFlagDoes) {
    const test::TempHome home;
    platform::set_env("TIDEWELL_PAIR_PORT", " ");
    EXPECT_EQ(must(parse_pair_options({})).port, 0);
    // A blank variable counts as unset. A plus sign and leading zeros are accepted, but a blank
    // before the digits is an error.
    platform::set_env("TIDEWELL_PAIR_PORT", "+08080");
    EXPECT_EQ(must(parse_pair_options(Args{"--foreground", "--child-of-detach"})).port, 8080);
    platform::set_env("TIDEWELL_PAIR_PORT", " 8080");
    EXPECT_FALSE(parse_pair_options({}));
    // The variable still holds the bad " 8080", yet parsing succeeds: with a flag it is not
    // consulted. Of two flags the last one wins, even with 0.
    EXPECT_EQ(must(parse_pair_options(Args{"--port", "2000", "--port", "0"})).port, 0);
}

}  // namespace
}  // namespace tw::pairing
