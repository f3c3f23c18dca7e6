#pragma once

// GLib's locks are not instrumented, so that its own threads would look to ThreadSanitizer as if they raced: tests
// that run GLib's threads skip under it.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TW_UNDER_THREAD_SANITIZER
#endif
#endif
