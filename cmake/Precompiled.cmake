# With TIDEWELL_PRECOMPILE, the third-party headers are compiled once for all targets. That halves a build from nothing,
# but keeps ccache from working and hides missing includes, so only the sanitizer builds use it. It needs Clang, which
# accepts the result in targets with further definitions.

if(TIDEWELL_PRECOMPILE)
    # GoogleTest adds these to the tests, and they have to be the same everywhere.
    add_compile_options(-pthread -DGTEST_HAS_PTHREAD=1)

    file(CONFIGURE OUTPUT precompiled.cpp CONTENT "")
    add_library(tw_precompiled OBJECT "${PROJECT_BINARY_DIR}/precompiled.cpp")
    target_precompile_headers(tw_precompiled PRIVATE
        <chrono> <condition_variable> <filesystem> <future> <ranges> <thread>
        <fmt/core.h> <gmock/gmock.h> <nlohmann/json.hpp> <tl/expected.hpp>)
endif()

function(tw_use_precompiled target)
    if(TIDEWELL_PRECOMPILE)
        target_precompile_headers(${target} REUSE_FROM tw_precompiled)
    endif()
endfunction()
