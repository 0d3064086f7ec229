# SPDX-License-Identifier: MIT
# A Release build is built as Debian builds its own packages: with the
# hardening flags dpkg-buildflags gives on Debian 12 (hardening=+all), with
# control-flow protection besides, and with debug information, which the
# package splits off into its debug-symbol package. File-prefix maps keep the
# build's folders out of the binaries, so that two builds of one commit in two
# folders give the same files. Other configurations (sanitizers, fuzzing) keep
# their own flags.

# Position-independent executables (-fPIE, -pie), in every configuration.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

set(OLVIRTA_RELEASE_COMPILE_OPTIONS
    -g
    -fstack-protector-strong
    -fcf-protection
    -Wformat
    -Werror=format-security
    -Wdate-time
    # The source tree holds the build tree, so one map covers both; a build
    # tree elsewhere gets its own.
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE binary_inside_source)
if(NOT binary_inside_source)
    list(APPEND OLVIRTA_RELEASE_COMPILE_OPTIONS -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()

add_compile_options("$<$<CONFIG:Release>:${OLVIRTA_RELEASE_COMPILE_OPTIONS}>")
add_compile_definitions($<$<CONFIG:Release>:_FORTIFY_SOURCE=2>)
add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro;LINKER:-z,now>")
