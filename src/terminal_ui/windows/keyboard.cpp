#include "terminal_ui/keyboard.h"

#include "platform/windows/console.h"

namespace tw::terminal_ui {

// Past the curses library, whose console driver keeps only eight bits of a character.
std::optional<Key> wait_for_key(Duration wait) {
    using Code = Key::Code;
    using platform::VirtualKey;

    const auto pressed = platform::read_console_key(wait);
    if (!pressed) return std::nullopt;
    switch (pressed->key) {
        case VirtualKey::Tab:
            return Key{pressed->shift ? Code::BackTab : Code::Tab};
        case VirtualKey::PageUp:
            return Key{Code::PageUp};
        case VirtualKey::PageDown:
            return Key{Code::PageDown};
        case VirtualKey::Left:
            return Key{Code::Left};
        case VirtualKey::Up:
            return Key{Code::Up};
        case VirtualKey::Right:
            return Key{Code::Right};
        case VirtualKey::Down:
            return Key{Code::Down};
    }
    // A modifier by itself, or the first half of an accented letter.
    if (pressed->character == 0) return std::nullopt;
    return Key::from_character(pressed->character);
}

}  // namespace tw::terminal_ui
