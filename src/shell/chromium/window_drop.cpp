// Files dropped on the web UI, whose paths the page never learns.

#include "platform/path.h"
#include "shell/chromium/browser_window.h"

namespace tw::shell::chromium {

// Each file takes two requests, for its object and then for its path. Each path goes into the slot
// of its index, so the order of the answers does not matter: with no path for the second of three,
// the first and third are handed on in that order.
void BrowserWindow::take_drop(const RelayContext& relay, std::size_t count) {
    struct Drop {
        std::vector<Path> paths;
        std::size_t waiting = 0;
    };
    const auto drop = std::make_shared<Drop>();
    drop->paths.resize(count);
    drop->waiting = count;
    const auto done = [this, drop] {
        if (--drop->waiting != 0) return;
        std::erase(drop->paths, Path());
        if (options_.on_drop) options_.on_drop(drop->paths);
    };
    // With a count of zero nothing is requested, `done` does not run and `on_drop` is not called.
    for (std::size_t index = 0; index < count; ++index) {
        const auto file_info = [this, drop, done, index](const Answer& file) {
            const auto* object = file ? json::find(*file, {"result", "objectId"}) : nullptr;
            // A failed lookup must count as done too, or `waiting` would not reach zero.
            if (object == nullptr || !object->is_string()) return done();
            page("DOM.getFileInfo", {{"objectId", *object}}, on_this_thread([drop, done, index](const Answer& info) {
                     if (info && !info->value("path", "").empty())
                         drop->paths[index] = to_path(info->value("path", ""));
                     done();
                 }));
        };
        page("Runtime.evaluate",
             {{"expression", fmt::format("globalThis.tidewellDropped[{}]", index)},
              {"uniqueContextId", relay.unique_id}},
             on_this_thread(file_info));
    }
}

}  // namespace tw::shell::chromium
