#include "app/startup.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <future>
#include <sstream>

#include "app/run.h"
#include "app/test_app.h"
#include "cloud/endpoint.h"
#include "pairing/identity.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/instance.h"
#include "support/fake_server.h"
#include "support/results.h"

namespace tw::app {
namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

const std::string kAccountQuery = "GET /v1/auth/me";

/// Those of `parts` that lines of `text` hold, one a line and in the order given, up to the first that none holds.
std::vector<std::string> found_in_order(const std::string& text, const std::vector<std::string>& parts) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; found.size() < parts.size() && std::getline(lines, line);) {
        if (line.find(parts[found.size()]) != std::string::npos) found.push_back(parts[found.size()]);
    }
    return found;
}

/// Every file and folder under `folder`, with each file's size.
std::vector<std::string> tree(const Path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        entries.push_back(to_text(entry.path()) +
                          (entry.is_regular_file() ? fmt::format(" {}", entry.file_size()) : ""));
    }
    std::ranges::sort(entries);
    return entries;
}

/// A whole application in a temporary home, with its cloud, before its start.
class StartupTest : public testing::Test {
protected:
    StartupTest() {
        platform::set_env("NIMBRA_BASE", cloud.url());
        platform::set_env("TW_PAIRING_BIND", "127.0.0.1:0");
    }

    // Start-up installs its panic hook, which would keep the tests that follow from saying why they ended.
    ~StartupTest() override { std::set_terminate(usual_hook_); }

    /// What start-up prints on standard error.
    std::string start() {
        testing::internal::CaptureStderr();
        const auto started = setup_app(app.state, request());
        auto printed = testing::internal::GetCapturedStderr();
        test::must(started);
        return printed;
    }

    WindowRequest request() {
        return {.open = app.window_factory(), .on_call = [](const shell::PageCall&) {}};
    }

    std::terminate_handler usual_hook_ = std::get_terminate();
    test::FakeServer cloud;
    TestApp app;
};

TEST_F(StartupTest, AFirstStartWithoutAKeyRunsEveryStepAndLeavesTheGatewayForTheSignIn) {
    const auto printed = start();

    const std::vector<std::string> steps = {
        "[tidewell] Tidewell v",
        "[tidewell] setup: resources = ",
        "[tidewell] nimbra plugin: source missing in bundle (skipping)",
        "[tidewell] user config: no migration needed",
        "[tidewell] wrote minimal config to ",
        "[tidewell] NIMBRA provider bootstrap: configured=false, endpoint=",
        "[tidewell] agents.defaults.model: seeded with free default",
        fmt::format("[tidewell] {}: ok", to_text(platform::chat_json_path())),
        "[tidewell] provider-keys: no BYO keys in vault",
        "[tidewell] LoginRequired — deferring launcher spawn until nimbra_login completes",
        "[tidewell] modules: discovered 0 from ",
        "[tidewell] modules: after bundled discovery, 0 total",
        "[tidewell] workspace sync loop started",
        "[tidewell] agent scheduler started (tick=60s, lookahead=10min)",
        "[tidewell] pairing HTTP server listening on 127.0.0.1:",
    };
    EXPECT_THAT(found_in_order(printed, steps), ElementsAreArray(steps)) << printed;
    EXPECT_THAT(printed, HasSubstr("key_source=LoginRequired\n"));

    const std::vector<std::string> logged = {
        "validate_nimbra_key_at_startup: no NIMBRA key present; skipping",
        "resolve_tier_at_startup: no JWT available (not logged in)",
        "setup(): LoginRequired — deferring launcher spawn until nimbra_login completes",
    };
    EXPECT_THAT(found_in_order(app.home.log(), logged), ElementsAreArray(logged)) << app.home.log();
    EXPECT_THAT(cloud.requests(kAccountQuery), IsEmpty());
    EXPECT_FALSE(app.state.needs_nimbra_login);
    EXPECT_FALSE(app.window.lock()->url.empty());
}

TEST_F(StartupTest, CopiesThatACrashLeftAreRemovedFirstThingThoseThatHoldASecretFirstOfAll) {
    const auto data = test::must(platform::app_data_dir());
    const auto leftover = [](const Path& folder) {
        const auto copy = folder / ".tidewell-0123456789abcdef.tmp";
        test::must(platform::append_file(copy, "secret"));
        return to_text(copy);
    };
    const std::vector<std::string> copies = {leftover(platform::chat_json_path().parent_path()),
                                             leftover(pairing::identity_file_in(data).parent_path()),
                                             leftover(platform::tasks_dir())};
    const auto printed = start();

    std::vector<std::string> steps = {"[tidewell] Tidewell v"};
    for (const auto& copy : copies) {
        EXPECT_FALSE(platform::path_exists(to_path(copy))) << copy;
        steps.push_back(fmt::format("[tidewell] removed {}, left by a process that ended while writing it", copy));
    }
    steps.emplace_back("[tidewell] setup: resources = ");
    EXPECT_THAT(found_in_order(printed, steps), ElementsAreArray(steps)) << printed;
    EXPECT_THAT(app.home.log(), HasSubstr("setup(): removed " + copies.front()));
}

TEST_F(StartupTest, AKeyThatTheCloudRejectsIsPurgedYetTheConfiguredGatewayIsStillStarted) {
    platform::set_env(cloud::kKeyVariable, "the-key");
    cloud.on(kAccountQuery, 401, R"({"detail":"expired"})");
    const auto printed = start();

    EXPECT_THAT(printed, HasSubstr("configured=true"));
    EXPECT_THAT(printed, HasSubstr("[tidewell] ⚠️  Your NIMBRA session has expired."));
    EXPECT_THAT(printed, HasSubstr("[tidewell] gateway NOT ready: "));
    const std::vector<std::string> logged = {
        "validate_nimbra_key_at_startup: NIMBRA key is EXPIRED or REVOKED (401/403)",
        "purge_dead_nimbra_key: NIMBRA_API_KEY env var cleared",
        "resolve_tier_at_startup: no JWT available (not logged in)",
        "setup(): spawn_launcher_and_wait start (provider_configured=true)",
    };
    EXPECT_THAT(found_in_order(app.home.log(), logged), ElementsAreArray(logged)) << app.home.log();

    EXPECT_TRUE(app.state.needs_nimbra_login);
    EXPECT_EQ(test::error_of(cloud::read_nimbra_key()), "not logged in");
    EXPECT_EQ(cloud.requests(kAccountQuery).size(), 1U);
}

TEST_F(StartupTest, AnExitDuringTheWaitsEndsThemAndMakesNoWindow) {
    platform::set_env(cloud::kKeyVariable, "the-key");
    cloud.stall(kAccountQuery);
    testing::internal::CaptureStderr();
    auto started = std::async(std::launch::async, [&] { return setup_app(app.state, request()); });
    ASSERT_TRUE(test::eventually([&] { return !cloud.requests(kAccountQuery).empty(); }));
    // As the signal watch does.
    app.state.exiting.request_stop();
    app.state.window.quit();
    test::must(started.get());
    const auto printed = testing::internal::GetCapturedStderr();

    EXPECT_THAT(printed, HasSubstr("[tidewell] gateway NOT ready: the launch was cancelled\n"));
    EXPECT_THAT(app.home.log(), HasSubstr("resolve_tier_at_startup: tier fetch failed"));
    EXPECT_THAT(app.window.lock()->url, IsEmpty());
    EXPECT_THAT(printed, testing::Not(HasSubstr("agent scheduler started")));
}

TEST_F(StartupTest, AConfigurationThatCannotBeWrittenEndsStartUpBeforeTheWindowOpens) {
    test::must(platform::create_folders(platform::chat_json_path()));
    testing::internal::CaptureStderr();
    const auto started = setup_app(app.state, request());
    testing::internal::GetCapturedStderr();
    EXPECT_THAT(test::error_of(started), HasSubstr("chat.json: "));
    EXPECT_THAT(app.window.lock()->url, IsEmpty());
}

TEST_F(StartupTest, AWindowThatCannotBeCreatedEndsTheRunWithAPanicLineThatNamesWhereAndADialog) {
    const auto no_window = [](const shell::WindowOptions&) -> Result<std::unique_ptr<shell::Window>> {
        return fail("no display");
    };
    std::vector<std::string> dialogs;
    const auto show_error = [&](std::string_view heading, std::string_view detail) {
        dialogs.push_back(fmt::format("{}: {}", heading, detail));
    };
    testing::internal::CaptureStderr();
    const int code = run({}, {.open_window = no_window, .show_error = show_error});
    const auto printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, EXIT_FAILURE);
    const std::string cause = "main window creation failed: open_window failed for main window: no display";
    EXPECT_THAT(printed,
                HasSubstr("\n[tidewell] main window creation failed: open_window failed for main window: no "
                          "display\n"));
    EXPECT_THAT(printed, HasSubstr("\n[tidewell] Tidewell could not start: " + cause + "\n"));
    EXPECT_THAT(dialogs, ElementsAreArray({"Tidewell could not start: " + cause}));
    const auto log = app.home.log();
    const auto panic = log.substr(std::min(log.find("] PANIC at "), log.size()));
    EXPECT_THAT(panic, testing::HasSubstr("run.cpp:")) << log;
    EXPECT_THAT(panic, testing::HasSubstr(": error while building the application: " + cause + " (backtrace")) << log;
}

TEST_F(StartupTest, AStartOnAProfileThatAnotherProcessHoldsOpensNoWindowAndTouchesNoFile) {
    const auto lock = test::must(platform::ProfileLock::take(test::must(platform::app_data_dir())));
    const auto before = tree(app.home.path());
    bool opened = false;
    const auto open_window = [&](const shell::WindowOptions&) -> Result<std::unique_ptr<shell::Window>> {
        opened = true;
        return fail("not this one");
    };
    std::vector<std::string> dialogs;
    const auto show_error = [&](std::string_view heading, std::string_view detail) {
        dialogs.push_back(fmt::format("{}: {}", heading, detail));
    };
    testing::internal::CaptureStderr();
    const int code = run({}, {.open_window = open_window, .show_error = show_error});
    const auto printed = testing::internal::GetCapturedStderr();

    // The holder opened no hand-over point. Where nothing could reach one (no session bus), the lock alone keeps this
    // start out; elsewhere it is told, after the wait, that the holder does not answer.
    if (code == EXIT_SUCCESS) {
        EXPECT_THAT(printed, HasSubstr("[tidewell] Tidewell already runs for this profile, and could not be asked"));
        EXPECT_THAT(dialogs, IsEmpty());
    } else {
        EXPECT_EQ(code, EXIT_FAILURE);
        EXPECT_THAT(
            dialogs,
            testing::ElementsAre(HasSubstr("Tidewell could not start: Tidewell already runs for this profile but does "
                                           "not answer")));
    }
    EXPECT_FALSE(opened);
    EXPECT_THAT(printed, testing::Not(HasSubstr("nimbra plugin")));
    EXPECT_EQ(tree(app.home.path()), before);
}

}  // namespace
}  // namespace tw::app
