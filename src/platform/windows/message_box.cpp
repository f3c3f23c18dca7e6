/*
 * Shows an error box that has no owner window, and blocks until it is dismissed.
 */
#include "platform/message_box.h"

#include "platform/windows/win32.h"

namespace tw::platform {

void show_error_message(std::string_view title, std::string_view text) {
    MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tw::platform
