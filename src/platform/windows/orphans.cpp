#include "platform/orphans.h"

namespace tw::platform {

// A command's processes live in a job that allows no breakaway, and that ends them all when it is closed.

Result<void> adopt_orphans() {
    return {};
}

void end_descendants() {}

}  // namespace tw::platform
