#pragma once

#include "tools/params.h"

namespace tw::tools {

/// `patch`: changes existing files, named by "*** Update File:" or unified-diff headers. A hunk is found by its lines,
/// not by their numbers. A file is written only when all its hunks match, and stays written when a later file fails.
Reply apply_patch(const Params& params);

}  // namespace tw::tools
