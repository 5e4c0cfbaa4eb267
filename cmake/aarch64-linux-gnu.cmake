# Cross-compiles for 64-bit ARM Linux (the processors of today's phones) with Debian's
# g++-aarch64-linux-gnu; the programs run under user-mode qemu, so ctest and
# gtest_discover_tests can run the tests on this machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The ARM C and C++ runtime libraries live under this prefix.
set(GEMTAP_AARCH64_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${GEMTAP_AARCH64_SYSROOT})

# Libraries and packages come only from the ARM prefix and from the prefix the cross-built
# dependencies are installed to (CMAKE_PREFIX_PATH); programs come from this machine.
list(APPEND CMAKE_FIND_ROOT_PATH ${GEMTAP_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The cross-built googletest and Box2D and the nlohmann-json headers (tools/arm-deps.sh).
if(GEMTAP_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${GEMTAP_DEPS_PREFIX})
endif()
