#pragma once

#include <optional>

#include "base/time.h"
#include "terminal_ui/key.h"

namespace tw::terminal_ui {

/// Only while a `Terminal` lives. Empty when the wait runs out, another event ends it, or the terminal has gone.
std::optional<Key> wait_for_key(Duration wait);

}  // namespace tw::terminal_ui
