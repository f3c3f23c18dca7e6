#pragma once

// Without its function macros, whose names (`move`, `erase`, `timeout`) are also those of members.
#define NCURSES_NOMACROS
#include <curses.h>
