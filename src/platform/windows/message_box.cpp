#include "platform/message_box.h"

#include "platform/environment.h"
#include "platform/windows/win32.h"

namespace tw::platform {

void show_error_message(std::string_view title, std::string_view text) {
    // Nobody can click the box away in the tests under Wine, which read standard error and the log instead.
    if (non_blank_env("TIDEWELL_NO_MESSAGE_BOX")) return;
    MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tw::platform
