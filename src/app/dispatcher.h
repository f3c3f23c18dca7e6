#pragma once

#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "app/command_table.h"
#include "app/permissions.h"
#include "app/work_queue.h"
#include "base/time.h"
#include "shell/window.h"

namespace tw::app {

/// Takes each call from the window to its command. Every table has a queue of its own, so a slow cloud request holds
/// up neither the window nor another feature.
class Dispatcher {
public:
    explicit Dispatcher(std::vector<CommandTable> tables);

    /// Returns at once. The call is answered exactly once, usually from another thread.
    void invoke_handler(shell::PageCall call);

    /// False when some call is still unanswered after `limit`.
    bool wait_until_idle(Duration limit);

    [[nodiscard]] std::vector<std::string_view> command_names() const;

private:
    struct Route {
        const Command* command;
        WorkQueue* queue;
    };

    const std::vector<CommandTable> tables_;
    const Permissions permissions_;
    std::map<std::string_view, Route> routes_;
    std::deque<WorkQueue> queues_;
};

}  // namespace tw::app
