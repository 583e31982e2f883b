# Install rules and packages. Linux: a Debian package of the command-line tool with its manual
# page and bash completion. Windows: a zip a player unpacks and runs, with both programs, the
# README as text, the licence and the format documents. `scripts/package` builds both.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME "rinkwarden")
set(CPACK_PACKAGE_VENDOR "The Rinkwarden developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Companion for NHL07 online games: game logs, statistics, cheat checks")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
# The documents of the formats we define (for players, league admins and other tools).
set(RW_FORMAT_DOCS docs/log-format.md docs/memory-image.md docs/game-description.md docs/settings-store.md
  docs/paths.md)

if(WIN32)
  install(TARGETS rinkwarden-cli RUNTIME DESTINATION .)
  if(TARGET Rinkwarden)
    install(TARGETS Rinkwarden RUNTIME DESTINATION .)
  endif()
  # Windows users open text files with Notepad: CRLF line ends and a .txt name.
  foreach(doc README.md LICENSE)
    get_filename_component(stem "${doc}" NAME_WE)
    file(READ "${CMAKE_CURRENT_SOURCE_DIR}/${doc}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/package/${stem}.txt" "${text}")
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/package/${stem}.txt" DESTINATION .)
  endforeach()
  install(FILES ${RW_FORMAT_DOCS} DESTINATION docs)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "Rinkwarden-${PROJECT_VERSION}-windows-i686")
else()
  install(TARGETS rinkwarden-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/rinkwarden-cli.bash-completion
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME rinkwarden-cli)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rinkwarden-cli RENAME copyright)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rinkwarden-cli)
  install(FILES ${RW_FORMAT_DOCS} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rinkwarden-cli/formats)

  # The manual page, made from the tool's own --help (help2man), when help2man is there.
  find_program(HELP2MAN_EXE help2man)
  if(HELP2MAN_EXE)
    set(RW_MANPAGE "${CMAKE_CURRENT_BINARY_DIR}/rinkwarden-cli.1.gz")
    add_custom_command(OUTPUT "${RW_MANPAGE}"
      COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/packaging/make-manpage" "$<TARGET_FILE:rinkwarden-cli>" "${RW_MANPAGE}"
      DEPENDS rinkwarden-cli "${CMAKE_CURRENT_SOURCE_DIR}/packaging/make-manpage"
      COMMENT "Making the manual page of rinkwarden-cli")
    add_custom_target(manpage ALL DEPENDS "${RW_MANPAGE}")
    install(FILES "${RW_MANPAGE}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  set(CPACK_DEBIAN_PACKAGE_NAME "rinkwarden-cli")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Rinkwarden developers <rinkwarden@invalid>")
  set(CPACK_DEBIAN_PACKAGE_SECTION "games")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Companion for NHL07 online games (command-line tool)\nFollows an NHL07 game running under Wine, writes the encoded game log and the\nstatistics files when a game ends, shows logs and exports their statistics,\nand checks two players' logs of one game against each other to reveal tampering.")
endif()

include(CPack)
