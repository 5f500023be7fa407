# Cross-builds for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix): the POSIX
# thread model, so that std::thread and std::mutex work, and every runtime of the compiler's own
# linked statically, so that the programs need no DLL beyond the system's and our own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KOVRA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KOVRA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KOVRA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KOVRA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KOVRA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into each module; the import libraries of the system's DLLs
# stay import libraries. A DLL exports its own symbols only, never those of the runtimes in it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,ALL")

# The Windows API in its wide form only, for Windows 7 and later; printf with the C99 formats the
# Linux build has (%zu, %lld, correctly rounded %f), not the system runtime's older ones; 64-bit file
# offsets; localtime_r and the other reentrant POSIX calls the runtime offers.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 __USE_MINGW_ANSI_STDIO=1
  _FILE_OFFSET_BITS=64 _POSIX_THREAD_SAFE_FUNCTIONS)

# Test binaries run under Wine when the build runs them (CTest, test discovery).
find_program(KOVRA_WINE wine)
if(KOVRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KOVRA_WINE})
endif()
