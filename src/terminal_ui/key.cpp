#include "terminal_ui/key.h"

namespace tw::terminal_ui {

Key Key::from_character(char32_t typed) {
    switch (typed) {
        case 0x03:
            return {Code::Interrupt};
        case '\t':
            return {Code::Tab};
        case '\n':
        case '\r':
            return {Code::Enter};
        case 0x1B:
            return {Code::Escape};
        case '\b':
        case 0x7F:
            return {Code::Backspace};
        default:
            break;
    }
    if (typed >= 1 && typed <= 26) return {Code::Character, U'a' + typed - 1};
    return typed < ' ' ? Key{Code::Other} : Key{Code::Character, typed};
}

}  // namespace tw::terminal_ui
