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

# Manual pages: the version and the registry file's path come from the build.
set(manual_pages)
foreach(page fettarola.1 fettarola-cli.1)
  configure_file(${packaging_dir}/${page}.in ${packaging_out}/${page} @ONLY)
  fettarola_compressed(${packaging_out}/${page} installed_page)
  list(APPEND manual_pages ${installed_page})
endforeach()
add_custom_target(fettarola-manual-pages ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
