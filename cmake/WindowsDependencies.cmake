# The static libraries that scripts/windows-deps built, under the target names that they have on Linux.

include_directories(SYSTEM "${TW_WINDOWS_DEPS}/include")
add_compile_definitions(CURL_STATICLIB LIBARCHIVE_STATIC NCURSES_STATIC NCURSES_WIDECHAR)

# windows_library(<target> <library> <what it links>...)
function(windows_library target library)
    add_library(${target} STATIC IMPORTED)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${TW_WINDOWS_DEPS}/lib/lib${library}.a")
    target_link_libraries(${target} INTERFACE ${ARGN})
endfunction()

windows_library(OpenSSL::Crypto crypto crypt32 ws2_32)
windows_library(PkgConfig::Archive archive bcrypt z)
windows_library(PkgConfig::Brotli brotlidec)
windows_library(PkgConfig::Curl curl bcrypt crypt32 ws2_32 z)
windows_library(PkgConfig::Curses ncursesw)
windows_library(PkgConfig::HttpLib cpp-httplib ws2_32)
target_include_directories(PkgConfig::Curses INTERFACE "${TW_WINDOWS_DEPS}/include/ncursesw")

set(UTF8PROC_LIBRARY "${TW_WINDOWS_DEPS}/lib/libutf8proc.a")
