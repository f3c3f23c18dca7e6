#include "app/configuration.h"

#include "app/test_app.h"
#include "base/product.h"
#include "support/results.h"

namespace tw::app {
namespace {

using testing::IsEmpty;
using testing::UnorderedElementsAreArray;

TEST(Configuration, ThePolicyLetsTheWebUiReachOnlyTheGatewayAndTheServices) {
    const auto policy = fmt::format(
        "default-src 'self' http://127.0.0.1:28789 http://localhost:28789; "
        "script-src 'self' http://127.0.0.1:28789 http://localhost:28789; "
        "style-src 'self' http://127.0.0.1:28789 http://localhost:28789 'unsafe-inline'; "
        "img-src 'self' data: http://127.0.0.1:28789 http://localhost:28789; "
        "font-src 'self' data: http://127.0.0.1:28789 http://localhost:28789; "
        "connect-src {} 'self' http://127.0.0.1:28789 http://localhost:28789 ws://127.0.0.1:28789 "
        "ws://localhost:28789 ipc: https://ipc.localhost {} https://ollama.com; "
        "frame-src http://127.0.0.1:28789 http://localhost:28789; "
        "object-src 'none'; "
        "base-uri 'self'; "
        "frame-ancestors 'none';",
        product::kSiteRoot,
        product::kCloudRoot);
    EXPECT_EQ(content_security_policy(), policy);
}

TEST(Configuration, TheChatPageMayCallTwelveCommandsAndTheShellsHarmlessOnes) {
    TestApp app;
    const auto names = app.dispatcher.command_names();
    const Permissions permissions(build_manifest(names));
    const auto allowed_from = [&](std::string_view origin) {
        std::vector<std::string_view> allowed;
        std::ranges::copy_if(names, std::back_inserter(allowed), [&](std::string_view name) {
            return permissions.allows(origin, name);
        });
        return allowed;
    };

    const std::vector<std::string_view> chat_page = {
        "vavorodo_back_to_dashboard",
        "tw_open_overlay",
        "tw_close_overlay",
        "tw_module_list",
        "tw_module_call",
        "tw_module_install_local",
        "tw_module_install_url",
        "tw_module_uninstall",
        "tw_list_installed_modules",
        "tw_run_module",
        "tw_list_tools",
        "tw_voice_native_capture",
        "app.identifier",
        "app.name",
        "app.version",
        "event.emit",
        "event.emit_to",
        "event.listen",
        "event.unlisten",
    };
    for (const auto* origin : {"http://127.0.0.1:28789", "http://localhost:28789"}) {
        EXPECT_THAT(allowed_from(origin), UnorderedElementsAreArray(chat_page)) << origin;
    }
    EXPECT_EQ(allowed_from(web_ui_origin()), names);
    for (const auto* origin : {"http://127.0.0.1:28788", "https://localhost:28789", "tidewell://localhost.example"}) {
        EXPECT_THAT(allowed_from(origin), IsEmpty()) << origin;
    }
}

}  // namespace
}  // namespace tw::app
