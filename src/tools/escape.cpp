#include "tools/escape.h"

#include "base/text.h"
#include "base/utf8.h"

namespace tw::tools {

std::string escaped_path(const Path& path) {
    return replace_all(utf8::quoted(to_text(path)), "'", "\\'");
}

}  // namespace tw::tools
