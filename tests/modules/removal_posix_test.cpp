#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "modules/fixture.h"
#include "modules/local_modules.h"
#include "platform/posix/descriptor.h"

namespace tw::modules {
namespace {

/// Keeps a file from being removed, as a program in use keeps its own on some systems: through its folder's
/// permissions, or for the superuser, whom those do not stop, through the file's immutable flag.
class Unremovable {
public:
    explicit Unremovable(Path file) : file_(std::move(file)) { locked_ = set(true); }
    Unremovable(const Unremovable&) = delete;
    Unremovable& operator=(const Unremovable&) = delete;
    ~Unremovable() { unlock(); }
    void unlock() const { std::ignore = set(false); }

    [[nodiscard]] bool locked() const { return locked_; }
    /// Follows the file to where it was moved.
    void moved_to(Path file) { file_ = std::move(file); }

private:
    [[nodiscard]] bool set(bool locked) const {
        if (geteuid() != 0) return chmod(file_.parent_path().c_str(), locked ? 0500 : 0700) == 0;
        const platform::Descriptor handle(open(file_.c_str(), O_RDONLY | O_CLOEXEC));
        int flags = 0;
        if (!handle || ioctl(handle.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
        flags = locked ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ioctl(handle.get(), FS_IOC_SETFLAGS, &flags) == 0;
    }

    Path file_;
    bool locked_ = false;
};

TEST_F(InstallerTest, AnUninstallCutOffHalfWayLeavesTheModuleGoneNotHalfThere) {
    must(installer.install_module_from_dir(source(manifest_text("1"), {{"bin/tool", ""}, {"data/locked/file", "x"}})));
    Unremovable file(modules / "weather/data/locked/file");
    if (!file.locked()) GTEST_SKIP() << "this file system cannot keep a file from being removed";

    must(installer.uninstall_module("weather"));
    EXPECT_EQ(installed_version(), "(none)");
    EXPECT_THAT(names_in(modules), ElementsAre(".tmp"));
    const auto taken = must(platform::list_folder(modules / ".tmp/removed"));
    ASSERT_EQ(taken.size(), 1);
    file.moved_to(taken.front() / "data/locked/file");

    const auto restart = [&] {
        ModuleRegistry restarted;
        LocalModules(restarted, home.path(), {}, {}).discover(home / "resources");
        EXPECT_THAT(restarted.list(), testing::IsEmpty());
        EXPECT_THAT(restarted.damaged(), testing::IsEmpty());
    };
    restart();
    file.unlock();
    restart();
    EXPECT_THAT(names_in(modules / ".tmp/removed"), testing::IsEmpty());
}

}  // namespace
}  // namespace tw::modules
