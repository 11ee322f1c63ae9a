# Cross-compiles the 32-bit Windows product with Debian's clang and lld for
# the mingw-w64 i686 target, with the mingw-w64 GCC's own C++ runtime
# (libstdc++, libgcc, posix threads: winpthreads), all linked in statically.
# clang writes CodeView beside DWARF, and lld a PDB for Windows debuggers.
# Not what ships: an exception thrown inside the GCC-built libstdc++ (a
# std::length_error from std::string, so std::bad_alloc too) does not reach
# its handler in this build (xmlrpc_test shows it). cmake/mingw-i686.cmake
# builds what ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-w64-mingw32)
set(gcc_dir /usr/lib/gcc/${triple}/12-posix)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_DLLTOOL ${triple}-dlltool)
set(CMAKE_OBJCOPY ${triple}-objcopy)
set(CMAKE_AR ${triple}-ar)
set(CMAKE_RANLIB ${triple}-ranlib)
# The GCC's start-up objects (-B: its crtbegin.o registers the exception
# frames with libgcc's unwinder), its C++ headers and its libraries.
set(CMAKE_C_FLAGS_INIT "-B${gcc_dir}")
set(CMAKE_CXX_FLAGS_INIT "-B${gcc_dir} -isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${triple}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir}")
endforeach()
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
