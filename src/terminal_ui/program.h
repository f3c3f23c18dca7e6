#pragma once

#include <string>
#include <vector>

namespace tw::terminal_ui {

/// All of `tw-terminal`. Returns 0, 1 when the terminal failed while in use, or 2 when the program could not start.
int run_program(const std::vector<std::string>& arguments);

}  // namespace tw::terminal_ui
