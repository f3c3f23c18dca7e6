#include "platform/windows/console.h"

#include <array>

#include "base/utf8.h"
#include "platform/windows/win32.h"

namespace tw::platform {
namespace {

std::optional<KEY_EVENT_RECORD> next_press(Duration wait) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (auto limit = static_cast<DWORD>(wait.count()); WaitForSingleObject(input, limit) == WAIT_OBJECT_0; limit = 0) {
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!ReadConsoleInputW(input, &record, 1, &count)) break;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return record.Event.KeyEvent;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ConsoleKey> read_console_key(Duration wait) {
    const auto press = next_press(wait);
    if (!press) return std::nullopt;

    char32_t character = press->uChar.UnicodeChar;
    if (IS_HIGH_SURROGATE(character)) {
        // A character beyond 16 bits comes as two presses.
        const auto second = next_press(Duration::zero());
        const std::array units = {press->uChar.UnicodeChar, second ? second->uChar.UnicodeChar : L'\0'};
        character = utf8::decode(narrow({units.data(), units.size()})).code_point;
    }
    return ConsoleKey{.key = static_cast<VirtualKey>(press->wVirtualKeyCode),
                      .character = character,
                      .shift = (press->dwControlKeyState & SHIFT_PRESSED) != 0};
}

}  // namespace tw::platform
