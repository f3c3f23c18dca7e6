#pragma once

#include <archive.h>
#include <archive_entry.h>

#include "base/result.h"

namespace tw::modules {

// clang-format off
#define TW_ARCHIVE_FUNCTIONS(X)                                                                                      \
    X(read_new) X(read_free) X(read_support_filter_gzip) X(read_support_format_tar) X(read_set_options)              \
    X(read_open_memory) X(filter_code) X(read_next_header) X(read_data) X(error_string)                              \
    X(entry_pathname) X(entry_pathname_w) X(entry_symlink) X(entry_symlink_w) X(entry_hardlink) X(entry_hardlink_w)  \
    X(entry_filetype) X(entry_perm) X(entry_mtime)
// clang-format on

/// The libarchive functions that unpacking calls. They are reached through this table because loading the library,
/// with the libraries that it brings, would add milliseconds to every start, and only an install needs it: on Linux it
/// is loaded at the first unpacking.
struct ArchiveApi {
#define TW_DECLARE(name) decltype(&archive_##name) name = nullptr;
    TW_ARCHIVE_FUNCTIONS(TW_DECLARE)
#undef TW_DECLARE
};

Result<ArchiveApi> load_archive();

}  // namespace tw::modules
