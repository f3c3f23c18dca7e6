#include "terminal_ui/keyboard.h"

#include <array>
#include <utility>

#include "terminal_ui/curses_api.h"

namespace tw::terminal_ui {
namespace {

using Code = Key::Code;

struct Input {
    bool is_function_key = false;  ///< Then `value` is one of the library's KEY_ codes, else a character.
    wint_t value = 0;
};

constexpr auto kFunctionKeys = std::to_array<std::pair<wint_t, Code>>({
    {KEY_ENTER, Code::Enter},
    {KEY_BTAB, Code::BackTab},
    {KEY_BACKSPACE, Code::Backspace},
    {KEY_UP, Code::Up},
    {KEY_DOWN, Code::Down},
    {KEY_LEFT, Code::Left},
    {KEY_RIGHT, Code::Right},
    {KEY_PPAGE, Code::PageUp},
    {KEY_NPAGE, Code::PageDown},
});

std::optional<Input> read_input(Duration wait) {
    wtimeout(stdscr, static_cast<int>(wait.count()));
    wint_t value = 0;
    const int status = wget_wch(stdscr, &value);
    if (status == ERR) return std::nullopt;
    return Input{status == KEY_CODE_YES, value};
}

Key key_of(Input input) {
    if (!input.is_function_key) return Key::from_character(input.value);
    for (const auto& [value, code] : kFunctionKeys) {
        if (value == input.value) return {code};
    }
    return {Code::Other};
}

/// Reads up to the final byte of a control sequence. False when nothing followed its introducer.
bool skip_control_sequence() {
    while (const auto input = read_input(Duration::zero())) {
        if (input->value >= '@') return true;
    }
    return false;
}

/// Alt with a character, and keys that the terminal's description lacks, begin like Esc. Taken for Esc, they would
/// cancel a form.
Key key_after_escape() {
    const auto next = read_input(Duration::zero());
    if (!next) return {Code::Escape};

    const auto key = key_of(*next);
    if (key.code == Code::Character) {
        const bool introducer = key.character == '[' || key.character == 'O';
        return introducer && skip_control_sequence() ? Key{Code::Other} : key;
    }
    next->is_function_key ? ungetch(static_cast<int>(next->value)) : unget_wch(static_cast<wchar_t>(next->value));
    return {Code::Escape};
}

}  // namespace

std::optional<Key> wait_for_key(Duration wait) {
    const auto input = read_input(wait);
    if (!input) return std::nullopt;
    if (input->is_function_key && (input->value == KEY_RESIZE || input->value == KEY_MOUSE)) return std::nullopt;
    const auto key = key_of(*input);
    return key.code == Code::Escape ? key_after_escape() : key;
}

}  // namespace tw::terminal_ui
