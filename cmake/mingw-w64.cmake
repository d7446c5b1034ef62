# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads).
# The Qt-free core and its tests:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTRELVO_CORE_ONLY=ON ...
# The programs, against the Qt that scripts/build-qt-windows.sh builds:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTRELVO_QT_WINDOWS=<its prefix> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRELVO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRELVO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELVO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TRELVO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TRELVO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's DLLs are built against the compiler's runtime DLLs, so programs that
# use them share those; the Qt build itself asks for that runtime too.
if(TRELVO_QT_WINDOWS)
  set(TRELVO_MINGW_DLL_RUNTIME ON)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TRELVO_QT_WINDOWS})
  # Try-compile projects read this file again and need the same settings.
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRELVO_QT_WINDOWS)
endif()
if(NOT TRELVO_MINGW_DLL_RUNTIME)
  # Static runtime: the core's test programs run without the compiler's DLLs beside them.
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()

# Tests run under Wine where it is installed (Debian's wine64 keeps its
# loader out of PATH).
if(CMAKE_HOST_UNIX AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TRELVO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(TRELVO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TRELVO_WINE})
  endif()
endif()
