#include "platform/text_locale.h"

#include <locale.h>

namespace tw::platform {

// Where the system lacks that locale, the thread keeps its own.
Utf8TextLocale::Utf8TextLocale() : own_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (own_ != nullptr) earlier_ = uselocale(static_cast<locale_t>(own_));
}

Utf8TextLocale::~Utf8TextLocale() {
    if (own_ == nullptr) return;
    uselocale(static_cast<locale_t>(earlier_));
    freelocale(static_cast<locale_t>(own_));
}

}  // namespace tw::platform
