# The three kinds of target: a folder's library, a program, and a folder's tests.

if(WIN32)
    set(TW_SYSTEM windows)
else()
    set(TW_SYSTEM posix)
endif()

# tw_library(<folder> <dependency>...): src/<folder>/*.cpp becomes tw_<folder>, with those in its posix/ or windows/.
function(tw_library folder)
    set(dir "${PROJECT_SOURCE_DIR}/src/${folder}")
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/${TW_SYSTEM}/*.cpp")
    add_library(tw_${folder} STATIC ${sources})
    target_link_libraries(tw_${folder} PUBLIC ${ARGN})
    tw_use_precompiled(tw_${folder})
endfunction()

# tw_program(<name> <file in src/bin> <library>...)
function(tw_program name source)
    add_executable(${name} "${PROJECT_SOURCE_DIR}/src/bin/${source}")
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
    if(WIN32)
        string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)\\.([0-9]+).*" "\\1,\\2,\\3,0" version_numbers "${TIDEWELL_VERSION}")
        configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in" "${name}.rc" @ONLY)
        target_sources(${name} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/${name}.rc")
        # The resource compiler names no dependencies of its own.
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}.rc" PROPERTIES OBJECT_DEPENDS
            "${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest;${PROJECT_SOURCE_DIR}/resources/icons/icon.ico")
    endif()
    set_property(GLOBAL APPEND PROPERTY TW_PROGRAMS ${name})
endfunction()

# tw_tests(<folder>): tests/<folder>/*.cpp becomes tw_<folder>_tests. It links that folder's library and no other
# feature, so an include that points the wrong way fails here. *_posix_test.cpp and *_windows_test.cpp are built for
# that system only.
function(tw_tests folder)
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "_posix_test\\.cpp$")
    else()
        list(FILTER sources EXCLUDE REGEX "_windows_test\\.cpp$")
    endif()
    if(NOT sources)
        return()
    endif()
    add_executable(tw_${folder}_tests ${sources})
    target_link_libraries(tw_${folder}_tests PRIVATE tw_${folder} tw_test_support)
    tw_use_precompiled(tw_${folder}_tests)
    if(folder IN_LIST TIDEWELL_SKIPPED_TESTS)
        return()
    endif()
    add_dependencies(tw_tests tw_${folder}_tests)
    add_test(NAME ${folder} COMMAND tw_${folder}_tests --gtest_brief=1)
    set_tests_properties(${folder} PROPERTIES TIMEOUT 300)
endfunction()
