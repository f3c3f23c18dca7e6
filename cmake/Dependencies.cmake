# The third-party libraries, all installed by scripts/setup.

find_package(Threads REQUIRED)
if(WIN32)
    include(cmake/WindowsDependencies.cmake)
    return()
endif()

find_package(PkgConfig REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

pkg_check_modules(Archive REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(Brotli REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(Curl REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(Curses REQUIRED IMPORTED_TARGET ncursesw)
pkg_check_modules(HttpLib REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(Secret REQUIRED IMPORTED_TARGET libsecret-1)

# Static, because the tools executor starts once per call and every shared library costs it time.
find_library(UTF8PROC_LIBRARY libutf8proc.a REQUIRED)
