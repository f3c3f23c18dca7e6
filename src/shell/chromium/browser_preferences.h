#pragma once

#include "base/result.h"
#include "platform/path.h"

namespace tw::shell::chromium {

/// Holds the browser on `profile` to the addresses that it opens itself (the web's, and those of documents that a page
/// makes): any other navigation, of any frame, is refused before the browser would look for a program of the system
/// for it or ask the user whether it may (offering to always allow it), and ends on the browser's error page, which
/// the window replaces with the failure page. Also forgets the sites that the user once allowed to open programs.
/// Keeps the profile's other preferences; to be done before each start, while no browser runs on the profile. A
/// policy of the user's organisation that sets the same lists wins over these.
Result<void> keep_to_its_own_schemes(const Path& profile);

}  // namespace tw::shell::chromium
