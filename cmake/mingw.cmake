# Cross build for Windows with Debian's mingw-w64 (POSIX thread model).
# RW_MINGW_ARCH: i686 (the game's own width, the default) or x86_64.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT RW_MINGW_ARCH)
  set(RW_MINGW_ARCH i686)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${RW_MINGW_ARCH})
set(RW_MINGW_TRIPLE ${RW_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${RW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RW_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their runtime (libgcc, libstdc++, winpthread): no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and test discovery run the cross-built programs under Wine.
find_program(RW_WINE NAMES wine)
if(RW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RW_WINE})
endif()
