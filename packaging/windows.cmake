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

# What the programs load beside themselves, by folder: the four Qt libraries
# they link, the windows platform plugin and the native style (qt.conf makes
# Qt look for plugins and texts there, nothing else of Qt is needed), Qt's
# German texts for its own dialogs (Debian's qt6-translations-l10n), and the
# compiler's runtime, which Qt and the programs share; the stack protector's
# library comes with the hardened build.
find_file(TRELVO_QT_GERMAN qtbase_de.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TRELVO_QT_GERMAN)
  message(FATAL_ERROR "qtbase_de.qm not found: install qt6-translations-l10n (scripts/setup.sh)")
endif()
set(top_files $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
    $<TARGET_FILE:Qt6::PrintSupport> ${CMAKE_CURRENT_SOURCE_DIR}/qt.conf)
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
  list(APPEND top_files ${path})
endforeach()
set(folders "." platforms styles translations)
set(files_. ${top_files})
set(files_platforms $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>)
set(files_styles $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>)
set(files_translations ${TRELVO_QT_GERMAN})
# Installed with the programs, and copied beside them in the build tree, so
# that the programs and the tests run from there too (under Wine as well).
set(copy_commands)
foreach(folder ${folders})
  install(FILES ${files_${folder}} DESTINATION ${folder})
  list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}
       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files_${folder}} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder})
endforeach()
add_custom_target(windows_runtime ALL ${copy_commands} VERBATIM)

set(CPACK_GENERATOR NSIS)
# The NSIS lines below hold quotes and blanks, which CPack mangles unless it
# writes every setting as it is.
set(CPACK_VERBATIM_VARIABLES ON)
# A 64-bit installer, like the programs: Wine's 64-bit loader runs no 32-bit
# program, and a 64-bit one writes to the 64-bit Program Files and registry.
# The start menu's folder is "Trelvo", whatever the version.
string(JOIN "\n  " CPACK_NSIS_DEFINES "Target amd64-unicode" "!define MUI_STARTMENUPAGE_DEFAULTFOLDER Trelvo")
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
# No licence page: CPack's stand-in says in English that there is none, and
# the supplier chooses the licence (see the Debian package's copyright).
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
# CPack names the uninstaller's entry "Uninstall"; a German menu says
# "Trelvo entfernen".
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "Rename \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Uninstall.lnk\" \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Trelvo entfernen.lnk\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete \"$SMPROGRAMS\\$MUI_TEMP\\Trelvo entfernen.lnk\"")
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
