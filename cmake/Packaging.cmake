# SPDX-License-Identifier: GPL-3.0-or-later
# Desktop integration and the Debian package: manual pages, shell completion,
# icons, AppStream metainfo, the documentation files and CPack's DEB settings.
# Included from the top-level CMakeLists.txt after its own install rules.

set(packaging_dir ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_CURRENT_BINARY_DIR}/packaging)

# Debian installs manual pages and changelogs gzipped; -n leaves out the name
# and time so the same sources give the same bytes.
find_program(FETTAROLA_GZIP gzip)

# Adds a target-built copy of Source, gzipped when gzip is at hand, and puts its
# path in OutputVariable.
function(fettarola_compressed Source OutputVariable)
  if(NOT FETTAROLA_GZIP)
    set(${OutputVariable} ${Source} PARENT_SCOPE)
    return()
  endif()
  add_custom_command(OUTPUT ${Source}.gz
    COMMAND ${FETTAROLA_GZIP} -9 -n -k -f ${Source}
    DEPENDS ${Source}
    COMMENT "Compressing ${Source}"
    VERBATIM)
  set(${OutputVariable} ${Source}.gz PARENT_SCOPE)
endfunction()

# Manual pages: the English ones in man1, where man looks when the locale
# asks for no other language, and each translation from packaging/<lang>/
# in <lang>/man1, where man looks first for a user of that language. The
# version and the registry file's path come from the build.
set(manual_pages)
foreach(language IN ITEMS en it)
  if(language STREQUAL "en")
    set(language_folder "")
  else()
    set(language_folder /${language})
  endif()
  foreach(page fettarola.1 fettarola-cli.1)
    set(configured_page ${packaging_out}${language_folder}/${page})
    configure_file(${packaging_dir}${language_folder}/${page}.in ${configured_page} @ONLY)
    fettarola_compressed(${configured_page} installed_page)
    list(APPEND manual_pages ${installed_page})
    install(FILES ${installed_page} DESTINATION ${CMAKE_INSTALL_MANDIR}${language_folder}/man1)
  endforeach()
endforeach()
add_custom_target(fettarola-manual-pages ALL DEPENDS ${manual_pages})

# Bash completion, where bash-completion loads it by the command's name: its
# own folder when it lies under our prefix (for /usr, Debian's
# /usr/share/bash-completion/completions), else the same path under the prefix.
set(completion_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  execute_process(
    COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=completionsdir bash-completion
    OUTPUT_VARIABLE pkg_config_completion_dir
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE pkg_config_result
    ERROR_QUIET)
  cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${pkg_config_completion_dir}" NORMALIZE
    completion_dir_under_prefix)
  if(pkg_config_result EQUAL 0 AND completion_dir_under_prefix)
    file(RELATIVE_PATH completion_dir ${CMAKE_INSTALL_PREFIX} ${pkg_config_completion_dir})
  endif()
endif()
set(FETTAROLA_BASH_COMPLETION_DIR ${completion_dir} CACHE PATH
  "Where fettarola-cli's bash completion goes, relative to the prefix or absolute")
install(FILES ${packaging_dir}/fettarola-cli.bash-completion
  DESTINATION ${FETTAROLA_BASH_COMPLETION_DIR} RENAME fettarola-cli)

# The icon as PNG at each size it is drawn at (packaging/draw-icons.py); the
# XPM stays installed beside it by the top-level rules.
foreach(size 16 32 48 64 128 256)
  install(FILES resources/icons/fettarola-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME fettarola.png)
endforeach()

# AppStream: software centres list the program from its metainfo, which
# names fettarola.desktop as the entry that starts it.
install(FILES ${packaging_dir}/org.example.Fettarola.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The copyright and the changelog where Debian keeps each package's, the
# changelog gzipped as lintian expects.
set(documentation_dir ${CMAKE_INSTALL_DATADIR}/doc/fettarola)
configure_file(${packaging_dir}/changelog ${packaging_out}/changelog COPYONLY)
fettarola_compressed(${packaging_out}/changelog installed_changelog)
add_custom_target(fettarola-changelog ALL DEPENDS ${installed_changelog})
install(FILES ${packaging_dir}/copyright ${installed_changelog} DESTINATION ${documentation_dir})

# The Debian package: cpack -G DEB in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/package-deb.sh does it all).
# cpack reads this file before it builds each package: it stops a Debian
# package of a build for another prefix, whose files Debian would refuse.
file(CONFIGURE OUTPUT ${packaging_out}/CPackProjectConfig.cmake CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT "@CMAKE_INSTALL_PREFIX@" STREQUAL "/usr")
  message(FATAL_ERROR "This build installs in @CMAKE_INSTALL_PREFIX@: "
    "configure it with -DCMAKE_INSTALL_PREFIX=/usr for a Debian package.")
endif()
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${packaging_out}/CPackProjectConfig.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fettarola)
include(${CMAKE_CURRENT_LIST_DIR}/PackageDescription.cmake)
# The package holds exactly what this build installs, where it installs it:
# the registry file's path is compiled into the window.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FETTAROLA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The About box's "System Info..." button starts hardinfo.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS hardinfo)
# dpkg keeps an administrator's changes to the registry file on upgrade and
# removal, and deletes it only on purge.
file(CONFIGURE OUTPUT ${packaging_out}/debian/conffiles CONTENT "${FETTAROLA_REGISTRY_FILE}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging_out}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
