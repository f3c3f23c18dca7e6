#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/time.h"
#include "platform/path.h"
#include "platform/system.h"

/// The browser that draws the window on the Chromium backend, and the pipe that its DevTools protocol runs over.
namespace tw::platform {

struct BrowserCommand {
    Path program;
    std::vector<std::string> args;  ///< Without the pipe's own flag, which `start` adds for this system.
    std::map<std::string, std::optional<std::string>> env;  ///< Changes to the environment, as in `Command`.
};

/// Owns the browser and every process that it starts. All of them end when this object goes, and when this process
/// dies however it dies (a job object on Windows; the pipe's end and a parent-death signal on Linux). On Windows the
/// destructor returns once the last of them has ended, or after 5 s.
class BrowserProcess {
public:
    static Result<std::unique_ptr<BrowserProcess>> start(const BrowserCommand& command);
    virtual ~BrowserProcess() = default;

    [[nodiscard]] virtual ProcessId id() const = 0;
    /// All of `bytes`, to the browser's reading end.
    virtual Result<void> write(std::string_view bytes) = 0;
    /// Blocks for the browser's next bytes; 0 once the browser has closed its writing end.
    virtual Result<std::size_t> read(char* buffer, std::size_t size) = 0;
    /// Ends the browser and all its processes at once, and unblocks `read`. Harmless after its end.
    virtual void kill() = 0;
    virtual std::optional<int> wait_for(Duration limit) = 0;
};

/// Makes the windows of the browser process `browser` this program's own in the Windows taskbar: they share the button
/// of its Start menu shortcut, and a pin of one starts this program rather than the browser on an address of its own.
/// Nothing on Linux.
void claim_browser_windows(ProcessId browser);

/// `TIDEWELL_BROWSER` when set; else, on Windows, Edge from its App Paths registry entry, then its usual Program
/// Files folders, then Chrome; on Linux the first of `chromium`, `chromium-browser`, `google-chrome` and
/// `microsoft-edge` on `PATH`.
std::optional<Path> find_browser();

/// The version of the browser `program`, to name in a message: its file's version on Windows, what it prints for
/// `--version` elsewhere. None when it cannot say.
std::optional<std::string> browser_version(const Path& program);

}  // namespace tw::platform
