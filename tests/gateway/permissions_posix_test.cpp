#include "gateway/config_fixture.h"
#include "gateway/startup.h"

namespace tw::gateway {
namespace {

using std::filesystem::perms;
using PermissionsTest = ConfigTest;

perms permissions_of(const Path& file) {
    return std::filesystem::status(file).permissions();
}

TEST_F(PermissionsTest, FilesWithTheKeyArePrivateAndTheToolsProgramRuns) {
    home.write("resources/nimbra-plugin/tidewell-tools", "");
    store("{broken");
    set_key("key");
    must(prepare_gateway(config, home / "resources"));
    EXPECT_EQ(permissions_of(config.path()), perms::owner_read | perms::owner_write);
    EXPECT_EQ(permissions_of(config.backup_path()), perms::owner_read | perms::owner_write);
    EXPECT_NE(permissions_of(beside("extensions/nimbra/tidewell-tools")) & perms::owner_exec, perms::none);
}

}  // namespace
}  // namespace tw::gateway
