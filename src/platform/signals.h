#pragma once

#include <functional>
#include <memory>

#include "base/result.h"

namespace tw::platform {

/// While it lives, a request to end the program (SIGINT, SIGTERM, SIGHUP; on Windows Ctrl+C, a closed console, the end
/// of the session, or a `WM_CLOSE` to the process's hidden window of the class "TidewellSession") calls `on_request` on
/// an ordinary thread instead of ending it. A process has at most one at a time.
class TerminationWatch {
public:
    static Result<std::unique_ptr<TerminationWatch>> start(std::function<void()> on_request);
    virtual ~TerminationWatch() = default;
};

}  // namespace tw::platform
