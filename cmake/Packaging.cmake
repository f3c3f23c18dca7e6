# Installation, and the packages that `cpack` makes of it: a .deb for Linux and a .zip for Windows. For Windows the
# target "msi" also makes the installer, with scripts/msi.
#
# The programs lie in one folder, with "resources" inside it. That is where they look for one another and for their
# resources, so an installation needs no variable and can be moved.

get_property(programs GLOBAL PROPERTY TW_PROGRAMS)
if(WIN32)
    set(program_dir .)
else()
    set(program_dir lib/tidewell)
endif()

install(TARGETS ${programs} RUNTIME DESTINATION ${program_dir})
if(TARGET tidewell-webkit)
    install(TARGETS tidewell-webkit LIBRARY DESTINATION ${program_dir})
endif()
install(DIRECTORY "${PROJECT_BINARY_DIR}/resources" DESTINATION ${program_dir} USE_SOURCE_PERMISSIONS)

set(CPACK_PACKAGE_NAME tidewell)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_VERSION "${TIDEWELL_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmora's desktop chat client for Nimbra models")
set(CPACK_PACKAGE_DESCRIPTION "Tidewell configures, starts and shows a locally run AI chat gateway.
The gateway's own files are not included; they go into /usr/lib/tidewell/resources.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TIDEWELL_SITE_ROOT}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "Tidewell-${TIDEWELL_VERSION}-windows-x86_64")

    set(msi_tree "${PROJECT_BINARY_DIR}/msi")
    add_custom_target(msi
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "${msi_tree}"
        COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${msi_tree}" --strip
        COMMAND "${PROJECT_SOURCE_DIR}/scripts/msi" "${msi_tree}" "${TIDEWELL_VERSION}" "${TIDEWELL_SITE_ROOT}"
                "${CPACK_PACKAGE_DIRECTORY}/Tidewell-${TIDEWELL_VERSION}-x86_64.msi"
        COMMENT "Making the Windows installer"
        VERBATIM)
    add_dependencies(msi ${programs})
else()
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/links")
    foreach(program IN LISTS programs)
        file(CREATE_LINK "../${program_dir}/${program}" "${PROJECT_BINARY_DIR}/links/${program}" SYMBOLIC)
        install(FILES "${PROJECT_BINARY_DIR}/links/${program}" DESTINATION bin)
    endforeach()
    install(FILES packaging/linux/com.velmoracloud.tidewell.desktop DESTINATION share/applications)
    install(FILES resources/icons/128x128.png DESTINATION share/icons/hicolor/128x128/apps RENAME tidewell.png)
    install(FILES resources/icons/icon.svg DESTINATION share/icons/hicolor/scalable/apps RENAME tidewell.svg)

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # Debian marks a pre-release with "~".
    string(REPLACE "-" "~" CPACK_DEBIAN_PACKAGE_VERSION "${TIDEWELL_VERSION}")
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora <support@velmora.example>")
    set(CPACK_DEBIAN_PACKAGE_SECTION net)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # What is loaded or started while the programs run cannot be seen in their files.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates, libarchive13, libcurl4, xdg-utils")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback, fonts-inter, fonts-noto-color-emoji, gnome-keyring")
endif()

include(CPack)
