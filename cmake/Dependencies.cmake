# The third-party libraries: installed by scripts/setup, but for the one that scripts/linux-deps builds.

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
pkg_check_modules(Gio REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(Secret REQUIRED IMPORTED_TARGET libsecret-1)

# Built by scripts/linux-deps, because Debian's shared build would load OpenSSL's TLS library at every start.
execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/linux-deps"
    OUTPUT_VARIABLE TW_LINUX_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
add_library(PkgConfig::HttpLib STATIC IMPORTED)
set_target_properties(PkgConfig::HttpLib PROPERTIES
    IMPORTED_LOCATION "${TW_LINUX_DEPS}/lib/libcpp-httplib.a" INTERFACE_INCLUDE_DIRECTORIES "${TW_LINUX_DEPS}/include")

# Static, because the tools executor starts once per call and every shared library costs it time.
find_library(UTF8PROC_LIBRARY libutf8proc.a REQUIRED)
