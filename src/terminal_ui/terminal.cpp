#include "terminal_ui/terminal.h"

#include <array>
#include <clocale>
#include <cstdio>
#include <limits>

#include "base/utf8.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "platform/system.h"
#include "terminal_ui/curses_api.h"
#include "terminal_ui/keyboard.h"

namespace tw::terminal_ui {
namespace {

/// How long the bytes of one key may lie apart, and so how late a lone Esc is noticed.
constexpr int kEscapeDelayMs = 25;

constexpr short kDefaultColour = -1;
constexpr short kDarkGray = 8;
constexpr short kBrightWhite = 15;

/// In the order of `Colour`.
constexpr std::array<short, 7> kPalette = {
    kDefaultColour, COLOR_RED, COLOR_GREEN, COLOR_YELLOW, COLOR_CYAN, kDarkGray, kBrightWhite};

bool has_bright_colours() {
    return COLORS > kBrightWhite;
}

short pair_number(std::size_t colour, bool highlighted) {
    return static_cast<short>(1 + 2 * colour + (highlighted ? 1 : 0));
}

void define_colour_pairs() {
    if (!has_colors() || start_color() == ERR) return;
    const bool keeps_defaults = use_default_colors() == OK;
    const short plain = keeps_defaults ? kDefaultColour : short{COLOR_WHITE};
    const short background = keeps_defaults ? kDefaultColour : short{COLOR_BLACK};

    for (std::size_t colour = 0; colour < kPalette.size(); ++colour) {
        const short wanted = kPalette[colour];
        const short foreground = wanted != kDefaultColour && wanted < COLORS ? wanted : plain;
        init_pair(pair_number(colour, false), foreground, background);
        init_pair(pair_number(colour, true), foreground, has_bright_colours() ? kDarkGray : background);
    }
}

cchar_t to_curses(const Cell& cell) {
    std::wstring text;
    for (const char32_t character : cell.characters.substr(0, CCHARW_MAX)) {
        // A cell of the Windows console holds only 16 bits.
        const bool fits = character <= static_cast<char32_t>(std::numeric_limits<wchar_t>::max());
        text += static_cast<wchar_t>(fits ? character : utf8::kReplacement);
    }
    attr_t attributes = cell.style.bold ? A_BOLD : A_NORMAL;
    if (cell.style.highlighted && !has_bright_colours()) attributes |= A_REVERSE;
    const auto pair = pair_number(static_cast<std::size_t>(cell.style.colour), cell.style.highlighted);

    cchar_t converted{};
    setcchar(&converted, text.c_str(), attributes, pair, nullptr);
    return converted;
}

std::string terminal_type() {
    // The library's name for the console. A `TERM` that some shell has set would find no description on Windows.
    if (platform::kSystem == platform::System::Windows) return "#win32con";
    return platform::non_blank_env("TERM").value_or("unknown");
}

class CursesTerminal final : public Terminal {
public:
    explicit CursesTerminal(SCREEN* screen) : screen_(screen) {}

    ~CursesTerminal() override {
        if (endwin() == ERR) platform::print_error("warning: terminal restore failed: its modes could not be reset");
        delscreen(screen_);
    }

    [[nodiscard]] Canvas blank_canvas() const override { return {getmaxx(stdscr), getmaxy(stdscr)}; }

    Result<void> show(const Canvas& canvas) override {
        werase(stdscr);
        const auto area = canvas.area();
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                if (canvas.at(x, y).characters.empty()) continue;
                const auto cell = to_curses(canvas.at(x, y));
                mvwadd_wch(stdscr, y, x, &cell);
            }
        }
        if (wrefresh(stdscr) == ERR) return fail("could not write to the terminal");
        return {};
    }

    Result<std::optional<Key>> read_key(Duration wait) override {
        const auto key = wait_for_key(wait);
        if (!key && !platform::has_terminal()) return fail("the terminal was closed");
        return key;
    }

private:
    SCREEN* screen_;
};

}  // namespace

Result<std::unique_ptr<Terminal>> Terminal::enter() {
    if (!platform::has_terminal()) return fail("standard input and output must be a terminal");

    // All of Tidewell's text is UTF-8, whatever the user's locale says.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");

    const auto type = terminal_type();
    SCREEN* screen = newterm(type.c_str(), stdout, stdin);
    if (!screen) return fail("unknown terminal type \"{}\"", type);
    auto terminal = std::make_unique<CursesTerminal>(screen);

    if (raw() == ERR || noecho() == ERR || keypad(stdscr, true) == ERR) return fail("raw input is not available");
    if (mvcur(1, 0, 0, 0) == ERR) return fail("terminal type \"{}\" cannot move the cursor", type);

    // The interface works without any of these.
    set_escdelay(kEscapeDelayMs);
    mousemask(ALL_MOUSE_EVENTS, nullptr);
    mouseinterval(0);
    curs_set(0);
    define_colour_pairs();
    return terminal;
}

}  // namespace tw::terminal_ui
