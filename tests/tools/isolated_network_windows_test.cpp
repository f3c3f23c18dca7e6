#include "isolated_network.h"

namespace tw::tools {

// Windows gives a process no network of its own.
bool network_is_isolated() {
    return false;
}

}  // namespace tw::tools
