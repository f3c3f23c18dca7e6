/*
 * Construction and destruction are the defaults here: Windows needs no locale set-up.
 */
#include "platform/text_locale.h"

namespace tw::platform {

Utf8TextLocale::Utf8TextLocale() = default;
Utf8TextLocale::~Utf8TextLocale() = default;

}  // namespace tw::platform
