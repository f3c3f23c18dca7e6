#pragma once

namespace tw::terminal_ui {

/// One key press, whatever the terminal sent for it.
struct Key {
    enum class Code {
        Character,
        Enter,
        Escape,
        Tab,
        BackTab,
        Backspace,
        Up,
        Down,
        Left,
        Right,
        PageUp,
        PageDown,
        Interrupt,  ///< Ctrl+C.
        Other,
    };

    Code code = Code::Other;
    char32_t character = 0;  ///< 0 unless the code is `Character`.

    /// The key that types this character or control code. A letter with Ctrl held counts as the letter.
    static Key from_character(char32_t typed);
};

}  // namespace tw::terminal_ui
