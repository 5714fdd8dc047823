# The Debian package: cpack in the build folder (`make package`) gives
# weirs_<version>_<architecture>.deb with the program stripped, the manual
# compressed, and the copyright and changelog files Debian asks for. A plain
# `cmake --install` installs none of the Debian files and the manual as it is.

# gzip -n leaves the name and the time out of the header: same input, same bytes.
set(compressed ${PROJECT_BINARY_DIR}/packaging)
foreach(source doc/weirs.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${compressed}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${compressed}/${name}
    COMMAND gzip -9nf ${compressed}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND compressedFiles ${compressed}/${name}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${compressedFiles})

install(FILES ${compressed}/weirs.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES packaging/copyright ${compressed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

# One package of the program (installed without a component name) and the
# Debian files, not the uncompressed manual.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

set(CPACK_PACKAGE_CONTACT "the weirs developers <weirs@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flow over weirs, a table at a time, on the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "weirs is a full-screen console calculator for the flow over weirs. It
solves flowrate = coeff * length * head^1.5 (flowrate in cubic feet per
second, length and head in feet) for a table of up to ten weirs: for each
weir, type three of the four quantities and the program computes the fourth.
The finished table stays on the screen to be printed.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The strip that cpack (or `cmake --install --strip`) runs keeps the
# compiler's .comment and the .note section, which Debian's dh_strip takes
# out and lintian reports as unneeded: they go here, after the program's own
# install step has stripped it.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:weirs>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
# Modes that do not depend on the umask of whoever builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                               WORLD_READ WORLD_EXECUTE)

# Time stamps: SOURCE_DATE_EPOCH, or the last commit's time when it is unset.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_time.cmake)
set(CPACK_WEIRS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
