# Cross-compiles the 32-bit Windows product with Debian's clang and lld for
# the mingw-w64 i686 target, with the mingw-w64 GCC's own C++ runtime
# (libstdc++, libgcc, posix threads: winpthreads), all linked in statically.
# clang writes CodeView beside DWARF, and lld a PDB for Windows debuggers.
# This is what ships; cmake/mingw-i686.cmake builds the same tree with GCC.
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
# The GCC's C++ headers and libraries. Its start-up objects and libstdc++
# come from a copy that lld can link (CMakeLists.txt, ZV_LLD_RUNTIME).
set(ZV_GCC_RUNTIME_DIR ${gcc_dir})
set(CMAKE_CXX_FLAGS_INIT "-isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${triple}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir}")
endforeach()
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
