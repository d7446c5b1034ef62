# The Windows installer, trelvo-<version>-setup.exe (cpack -G NSIS with
# Debian's makensis): the programs with the Qt libraries and plugins they
# load and the compiler's runtime beside them, Qt's German texts, Assets and
# the guide; start-menu entries for Trelvo and the guide. The uninstaller
# removes what it installed and nothing of the user's (the working folder
# lies in the documents folder). Included by packaging/CMakeLists.txt.

# The programs' and the installer's icon: the drawn icons (see
# docs/pictures.md) in one .ico, from which Windows takes the size it needs.
set(icon_pngs)
foreach(size 16 24 32 48 64 256)
  list(APPEND icon_pngs ${CMAKE_CURRENT_SOURCE_DIR}/trelvo-${size}.png)
endforeach()
set(TRELVO_ICO ${CMAKE_CURRENT_BINARY_DIR}/trelvo.ico)
find_program(TRELVO_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TRELVO_CONVERT)
  message(FATAL_ERROR "The Windows icon needs ImageMagick's convert (scripts/setup.sh)")
endif()
execute_process(COMMAND ${TRELVO_CONVERT} ${icon_pngs} ${TRELVO_ICO} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "trelvo.ico could not be made from ${icon_pngs}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${icon_pngs})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/icon.rc.in ${CMAKE_CURRENT_BINARY_DIR}/icon.rc @ONLY)

# Qt: the four libraries the programs link, the windows platform plugin and
# the native style; qt.conf makes Qt look for plugins and texts beside the
# programs. Nothing else of Qt is needed.
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        $<TARGET_FILE:Qt6::PrintSupport> qt.conf DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
# German buttons in Qt's own dialogs, from Debian's qt6-translations-l10n.
find_file(TRELVO_QT_GERMAN qtbase_de.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TRELVO_QT_GERMAN)
  message(FATAL_ERROR "qtbase_de.qm not found: install qt6-translations-l10n (scripts/setup.sh)")
endif()
install(FILES ${TRELVO_QT_GERMAN} DESTINATION translations)

# The compiler's runtime, which Qt's libraries and the programs share; the
# stack protector's library comes with the hardened build.
set(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
if(TRELVO_HARDEN)
  list(APPEND runtime libssp-0.dll)
endif()
foreach(dll ${runtime})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "${dll} of the compiler not found")
  endif()
  install(FILES ${path} DESTINATION .)
endforeach()

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_FILE_NAME "trelvo-${PROJECT_VERSION}-setup")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Trelvo")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Trelvo")
set(CPACK_NSIS_PACKAGE_NAME "Trelvo ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "Trelvo ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${TRELVO_ICO})
set(CPACK_NSIS_MUI_UNIICON ${TRELVO_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME "Trelvo.exe")
# The start menu: Trelvo, started in the installation folder, which it
# leaves for the user's working folder; and the guide.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_PACKAGE_EXECUTABLES "Trelvo;Trelvo")
set(CPACK_NSIS_MENU_LINKS "doc/anleitung.html" "Anleitung")
set(CPACK_NSIS_MODIFY_PATH OFF)
# The web address of the entry in the list of installed programs, only
# where the supplier set one (the publisher is the vendor set above).
if(NOT TRELVO_SUPPLIER_URL STREQUAL "")
  set(CPACK_NSIS_URL_INFO_ABOUT "${TRELVO_SUPPLIER_URL}")
endif()

# The start menu's guide is the web page docs/ makes; without it the entry
# would lead nowhere.
execute_process(COMMAND ${TRELVO_PYTHON} -c "import markdown" RESULT_VARIABLE no_markdown OUTPUT_QUIET ERROR_QUIET)
if(NOT TRELVO_PYTHON OR NOT no_markdown EQUAL 0)
  message(FATAL_ERROR "The Windows installer needs the guide as a web page: Python 3 with markdown "
                      "(python3-markdown, scripts/setup.sh)")
endif()
