#pragma once

#include "app/app_state.h"

namespace tw::app {

/// Stops what the features have running, in a fixed order. Each step is prompt, and harmless a second time.
void run_exit_steps(AppState& state);

}  // namespace tw::app
