# SPDX-License-Identifier: GPL-3.0-or-later
# Windows: the install rules and CPack's NSIS installer. Included from the
# top-level CMakeLists.txt for WIN32 builds.
#
# Installed, all in one folder: fettarola-cli.exe, fettarola.exe (the window,
# when this build has it), copyright.txt and the licence, LICENZA.txt. The
# programs link everything statically, so nothing else goes beside them.
#
#   cpack --config build-win64/CPackConfig.cmake    # Fettarola-<version>-win64.exe
#
# scripts/build-windows.sh makes both installers, and the zip with both
# builds' programs.

include(${CMAKE_CURRENT_LIST_DIR}/PackageDescription.cmake)

install(TARGETS fettarola-cli RUNTIME DESTINATION .)

# The window's target may be defined after this file is read (and may not be
# there at all), so the rest runs once the whole top-level directory is read:
# with the window, its program is installed and gets the Start-menu entry;
# without it, the packages hold the command line alone.
macro(fettarola_windows_packages)
  if(TARGET fettarola)
    install(TARGETS fettarola RUNTIME DESTINATION .)
    set(FETTAROLA_PROGRAMS_NOTE "fettarola.exe è la finestra; fettarola-cli.exe suddivide, ricompone \
e\ncontrolla le serie di pezzi dalla riga di comando (fettarola-cli --help).\n\
Non hanno bisogno di altri file accanto.")
  else()
    set(FETTAROLA_PROGRAMS_NOTE "fettarola-cli.exe suddivide, ricompone e controlla le serie di pezzi\n\
dalla riga di comando (fettarola-cli --help). Non ha bisogno di altri file\naccanto.")
  endif()
  # Notepad reads it as UTF-8 by its byte-order mark, which the source keeps.
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright.txt.in
    ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright.txt DESTINATION .)

  # The licence's full text travels with the programs, as the GPL asks. It
  # is the build machine's own copy (Debian's base-files has it), not one
  # kept in the sources; with CRLF so that any Notepad shows its lines.
  set(FETTAROLA_LICENCE_TEXT /usr/share/common-licenses/GPL-3 CACHE FILEPATH
    "The text of the GNU General Public License, version 3, that the packages carry")
  if(NOT EXISTS "${FETTAROLA_LICENCE_TEXT}")
    message(FATAL_ERROR "No licence text at ${FETTAROLA_LICENCE_TEXT}: the Windows packages "
      "must carry the GPL, version 3 (install base-files, or give -DFETTAROLA_LICENCE_TEXT=...)")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${FETTAROLA_LICENCE_TEXT}")
  file(READ "${FETTAROLA_LICENCE_TEXT}" fettarola_licence)
  set(fettarola_licence_file ${CMAKE_CURRENT_BINARY_DIR}/packaging/LICENZA.txt)
  file(CONFIGURE OUTPUT ${fettarola_licence_file} CONTENT "${fettarola_licence}" @ONLY
    NEWLINE_STYLE CRLF)
  install(FILES ${fettarola_licence_file} DESTINATION .)

  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(fettarola_bits 64)
  else()
    set(fettarola_bits 32)
  endif()

  set(CPACK_GENERATOR NSIS)
  set(CPACK_PACKAGE_NAME Fettarola)
  set(CPACK_PACKAGE_FILE_NAME Fettarola-${PROJECT_VERSION}-win${fettarola_bits})
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Fettarola)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Fettarola)
  set(CPACK_STRIP_FILES ON)
  # The NSIS commands below reach the installer's script as written here.
  set(CPACK_VERBATIM_VARIABLES ON)

  set(CPACK_NSIS_PACKAGE_NAME Fettarola)
  set(CPACK_NSIS_DISPLAY_NAME Fettarola)
  # The installer's own texts in both languages (fettarola_nsis_texts below).
  set(CPACK_NSIS_WELCOME_TITLE "$(FettarolaWelcomeTitle)")
  set(CPACK_NSIS_FINISH_TITLE "$(FettarolaFinishTitle)")
  set(CPACK_NSIS_URL_INFO_ABOUT ${FETTAROLA_HOMEPAGE})
  set(CPACK_NSIS_HELP_LINK ${FETTAROLA_HOMEPAGE})
  set(CPACK_NSIS_CONTACT "info@example.org")
  set(CPACK_NSIS_UNINSTALL_NAME Disinstalla)
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
  # A page of the installer shows the licence before anything is installed.
  set(CPACK_RESOURCE_FILE_LICENSE ${fettarola_licence_file})
  if(TARGET fettarola)
    set(CPACK_PACKAGE_EXECUTABLES fettarola Fettarola)
    set(CPACK_NSIS_INSTALLED_ICON_NAME fettarola.exe)
    set(CPACK_NSIS_MUI_FINISHPAGE_RUN fettarola.exe)
  else()
    set(CPACK_NSIS_INSTALLED_ICON_NAME fettarola-cli.exe)
  endif()

  # The 64-bit installer is a 64-bit program itself: it installs into the
  # 64-bit Program Files and registers the uninstaller in the registry's
  # 64-bit view, where Windows looks for a 64-bit program's entry. The
  # 32-bit one is an ordinary 32-bit installer. Both are Unicode, for the
  # Italian texts.
  if(fettarola_bits EQUAL 64)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(fettarola_nsis_target "Target amd64-unicode")
  else()
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
    set(fettarola_nsis_target "Unicode true")
  endif()
  # The text at the foot of each page. Not CPACK_NSIS_BRANDING_TEXT: CPack
  # adds a trim option to it that the 64-bit target refuses.
  set(CPACK_NSIS_DEFINES "BrandingText \"Fettarola ${PROJECT_VERSION}, ${CPACK_PACKAGE_VENDOR}\"")

  # The uninstaller's Start-menu entry in the installer's language: it is
  # made as "Uninstall", and renamed as soon as it is there. The
  # uninstaller, whose language may have changed since, takes away either
  # name. On removal, the vendor's registry key goes too once the program's
  # key in it is gone.
  set(fettarola_uninstall_link "$SMPROGRAMS\\$STARTMENU_FOLDER\\$(FettarolaUninstallLink).lnk")
  set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  Delete \"${fettarola_uninstall_link}\"
  Rename \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Uninstall.lnk\" \"${fettarola_uninstall_link}\"")

  # Explorer's context menu, with the window: "Suddividi con Fettarola" on
  # every file and "Ricomponi con Fettarola" on a first piece (.000), each
  # starting fettarola.exe with the file, which puts it in the name box (and
  # for a first piece asks at once whether to join it). Written where the
  # uninstall entry is, SHCTX: the machine's classes for an installation
  # for all users, as this one is. Explorer is told that the verbs changed.
  if(TARGET fettarola)
    set(fettarola_verbs
      "Software\\Classes\\*\\shell\\FettarolaSuddividi:FettarolaSplitVerb"
      "Software\\Classes\\SystemFileAssociations\\.000\\shell\\FettarolaRicomponi:FettarolaJoinVerb")
    set(fettarola_verbs_install "")
    set(fettarola_verbs_uninstall "")
    foreach(fettarola_verb IN LISTS fettarola_verbs)
      string(REPLACE ":" ";" fettarola_verb "${fettarola_verb}")
      list(GET fettarola_verb 0 fettarola_verb_key)
      list(GET fettarola_verb 1 fettarola_verb_text)
      string(APPEND fettarola_verbs_install "
  WriteRegStr SHCTX \"${fettarola_verb_key}\" \"\" \"$(${fettarola_verb_text})\"
  WriteRegStr SHCTX \"${fettarola_verb_key}\" \"Icon\" \"$INSTDIR\\fettarola.exe\"
  WriteRegStr SHCTX \"${fettarola_verb_key}\\command\" \"\" '\"$INSTDIR\\fettarola.exe\" \"%1\"'")
      string(APPEND fettarola_verbs_uninstall "
  DeleteRegKey SHCTX \"${fettarola_verb_key}\"")
    endforeach()
    # The keys above the first piece's verb, when nothing else is in them.
    string(APPEND fettarola_verbs_uninstall "
  DeleteRegKey /ifempty SHCTX \"Software\\Classes\\SystemFileAssociations\\.000\\shell\"
  DeleteRegKey /ifempty SHCTX \"Software\\Classes\\SystemFileAssociations\\.000\"")
    # SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, NULL, NULL)
    set(fettarola_tell_explorer "
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'")
    string(APPEND CPACK_NSIS_EXTRA_INSTALL_COMMANDS
      "${fettarola_verbs_install}${fettarola_tell_explorer}")
    set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
      "${fettarola_verbs_uninstall}${fettarola_tell_explorer}")
  endif()
  set(CPACK_NSIS_DELETE_ICONS_EXTRA "
  Delete \"$SMPROGRAMS\\$MUI_TEMP\\Disinstalla Fettarola.lnk\"
  Delete \"$SMPROGRAMS\\$MUI_TEMP\\Uninstall Fettarola.lnk\"
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")

  # The installer and the uninstaller speak Italian, the program's own
  # language, or English to a user whose display language is English: the
  # first language listed is the one for every other. CMake's own script
  # for NSIS lists every language Modern UI has, English first; the build
  # takes a copy of it with these two instead, and the texts above in both.
  set(fettarola_nsis_texts "\
  !insertmacro MUI_LANGUAGE \"Italian\"
  !insertmacro MUI_LANGUAGE \"English\"
  LangString FettarolaWelcomeTitle \${LANG_ITALIAN} \"Installazione di Fettarola ${PROJECT_VERSION}\"
  LangString FettarolaWelcomeTitle \${LANG_ENGLISH} \"Fettarola ${PROJECT_VERSION} Setup\"
  LangString FettarolaFinishTitle \${LANG_ITALIAN} \"Fettarola ${PROJECT_VERSION} è installato\"
  LangString FettarolaFinishTitle \${LANG_ENGLISH} \"Fettarola ${PROJECT_VERSION} is installed\"
  LangString FettarolaUninstallLink \${LANG_ITALIAN} \"Disinstalla Fettarola\"
  LangString FettarolaUninstallLink \${LANG_ENGLISH} \"Uninstall Fettarola\"
  LangString FettarolaSplitVerb \${LANG_ITALIAN} \"Suddividi con Fettarola\"
  LangString FettarolaSplitVerb \${LANG_ENGLISH} \"Split with Fettarola\"
  LangString FettarolaJoinVerb \${LANG_ITALIAN} \"Ricomponi con Fettarola\"
  LangString FettarolaJoinVerb \${LANG_ENGLISH} \"Join with Fettarola\"
")
  set(fettarola_nsis_stock ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
  file(READ ${fettarola_nsis_stock} fettarola_nsis_script)
  string(REGEX REPLACE "(  !insertmacro MUI_LANGUAGE \"[A-Za-z]+\"[^\n]*\n)+"
    "${fettarola_nsis_texts}" fettarola_nsis_ours "${fettarola_nsis_script}")
  # The target comes before anything else of the script: with Modern UI
  # included first, the 64-bit installer takes $PROGRAMFILES64 for the
  # 32-bit Program Files (x86) wherever Windows runs 32-bit programs too.
  string(FIND "${fettarola_nsis_ours}" "  !define VERSION" fettarola_nsis_start)
  if(fettarola_nsis_start EQUAL -1)
    message(FATAL_ERROR "${fettarola_nsis_stock} does not begin as this build expects: "
      "the installer's target could not be set first")
  endif()
  string(SUBSTRING "${fettarola_nsis_ours}" 0 ${fettarola_nsis_start} fettarola_nsis_head)
  string(SUBSTRING "${fettarola_nsis_ours}" ${fettarola_nsis_start} -1 fettarola_nsis_tail)
  set(fettarola_nsis_ours "${fettarola_nsis_head}  ${fettarola_nsis_target}\n${fettarola_nsis_tail}")
  string(REGEX MATCHALL "MUI_LANGUAGE" fettarola_nsis_languages "${fettarola_nsis_ours}")
  list(LENGTH fettarola_nsis_languages fettarola_nsis_count)
  if(NOT fettarola_nsis_count EQUAL 2)
    message(FATAL_ERROR "${fettarola_nsis_stock} does not list its languages as this build "
      "expects: the installers would not choose between Italian and English")
  endif()
  # Written as it is: cpack fills in its @CPACK_...@ values itself.
  set(fettarola_nsis_folder ${CMAKE_CURRENT_BINARY_DIR}/packaging/nsis)
  set(fettarola_nsis_made "")
  if(EXISTS ${fettarola_nsis_folder}/NSIS.template.in)
    file(READ ${fettarola_nsis_folder}/NSIS.template.in fettarola_nsis_made)
  endif()
  if(NOT fettarola_nsis_made STREQUAL fettarola_nsis_ours)
    file(WRITE ${fettarola_nsis_folder}/NSIS.template.in "${fettarola_nsis_ours}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${fettarola_nsis_stock}")
  set(CPACK_MODULE_PATH ${fettarola_nsis_folder} ${CMAKE_MODULE_PATH})

  include(CPack)
endmacro()
cmake_language(DEFER CALL fettarola_windows_packages)
