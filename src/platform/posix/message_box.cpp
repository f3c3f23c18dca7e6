#include "platform/message_box.h"

namespace tw::platform {

void show_error_message(std::string_view /*title*/, std::string_view /*text*/) {}

}  // namespace tw::platform
