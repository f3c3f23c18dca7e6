// The updater's operations, and the events that tell the page how a download goes.

#include "app/app_state.h"
#include "app/commands/commands.h"

namespace tw::app {
namespace {

updater::DownloadObserver report_to(MainWindow& window) {
    const auto emit = [&window](std::string_view event, std::string_view data) {
        window.emit("updater:download", fmt::format(R"({{"event":"{}","data":{{{}}}}})", event, data));
    };
    return {
        .on_start = [=](auto size) { emit("Started", size ? fmt::format(R"("contentLength":{})", *size) : ""); },
        .on_progress = [=](auto bytes) { emit("Progress", fmt::format(R"("chunkLength":{})", bytes)); },
        .on_finish = [=] { emit("Finished", ""); },
    };
}

}  // namespace

CommandTable updater_commands(AppState& state) {
    constexpr std::uint32_t kDefaultTimeoutMs = 30'000;
    const auto check = [&](std::optional<std::uint32_t> timeout_ms) {
        return state.updater.check(Duration(timeout_ms.value_or(kDefaultTimeoutMs)));
    };
    const auto download = [&] { return state.updater.download(report_to(state.window)); };
    const auto install = [&] { return state.updater.install(); };
    const auto keep = [&] { return state.updater.keep(); };

    // Asynchronous, so that a check never waits for a download and a second download is refused rather than queued.
    CommandTable table;
    table.add("updater.check", keys("timeout"), check).asynchronous();
    table.add("updater.download", keys(), download).asynchronous();
    table.add("updater.install", keys(), install).asynchronous();
    table.add("updater.download_and_install", keys(), [=] { return download().and_then(install); }).asynchronous();
    table.add("updater.download_and_keep", keys(), [=] { return download().and_then(keep); }).asynchronous();
    table.add("updater.last_install", keys(), [&] { return state.updater.last_install(); });
    return table;
}

}  // namespace tw::app
