# What ships beside the programs is gathered in build/resources, where they find it.

file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/resources")
file(GLOB_RECURSE resources CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}" resources/*)
foreach(file IN LISTS resources)
    configure_file("${file}" "${file}" COPYONLY)
endforeach()
