#pragma once

#include <memory>
#include <optional>

#include "base/result.h"
#include "base/time.h"
#include "terminal_ui/canvas.h"
#include "terminal_ui/key.h"

namespace tw::terminal_ui {

/// The user's terminal, taken over for as long as this object lives: raw keys, the alternate screen, no cursor.
/// A process has at most one at a time.
class Terminal {
public:
    /// After a failure the terminal is as it was.
    static Result<std::unique_ptr<Terminal>> enter();

    /// Gives the terminal back, with a warning on standard error if that fails.
    virtual ~Terminal() = default;

    /// Of the terminal's present size.
    [[nodiscard]] virtual Canvas blank_canvas() const = 0;

    /// Sends the cells that differ from the frame before.
    virtual Result<void> show(const Canvas& canvas) = 0;

    /// Empty when the wait ends without a key, as it also does for a resize or the mouse.
    virtual Result<std::optional<Key>> read_key(Duration wait) = 0;
};

}  // namespace tw::terminal_ui
