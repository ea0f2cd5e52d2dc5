# Running the tests under Wine: the i686 build under the 32-bit loader, the x86_64 build
# under wine64, each in a private prefix inside its build tree with one persistent
# wineserver for the whole ctest run (started and stopped as fixtures).
set(QD_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
if(QD_ARCH STREQUAL "i686")
  set(QD_WINE /usr/lib/wine/wine)
  set(QD_WINEARCH win32)
  # Time limits of the tests: on a host that runs 64-bit programs only, the 32-bit loader
  # runs on an emulated processor (see scripts/setup.sh), many times slower.
  if(EXISTS /proc/sys/fs/binfmt_misc/qemu-i386)
    set(QD_EMULATED TRUE)
    set(QD_TIMEOUT_FACTOR 10)
  else()
    set(QD_TIMEOUT_FACTOR 2)
  endif()
else()
  set(QD_WINE /usr/lib/wine/wine64)
  set(QD_WINEARCH win64)
  set(QD_TIMEOUT_FACTOR 1)
endif()
# One server serves both kinds of client; the 64-bit one runs natively on every host.
set(QD_WINESERVER /usr/lib/wine/wineserver64)
# QEMU_CPU: where the host runs 32-bit programs through the user-mode emulator (see
# scripts/setup.sh), the emulated processor needs the instruction sets Wine's code uses.
set(QD_WINE_ENV WINEPREFIX=${QD_WINEPREFIX} WINEARCH=${QD_WINEARCH} WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" QEMU_CPU=max QD_WINE=${QD_WINE} QD_ARCH=${QD_ARCH})
set(CMAKE_CROSSCOMPILING_EMULATOR env ${QD_WINE_ENV} ${QD_WINE})

add_custom_command(OUTPUT ${QD_WINEPREFIX}/.qd-stamp
  COMMAND ${CMAKE_SOURCE_DIR}/cmake/make-wineprefix.sh ${QD_ARCH} ${QD_WINEPREFIX} ${QD_WINEPREFIX}/.qd-stamp
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/make-wineprefix.sh
  COMMENT "Creating the Wine prefix"
  VERBATIM)
add_custom_target(wineprefix ALL DEPENDS ${QD_WINEPREFIX}/.qd-stamp)

# Wine's system processes keep the output pipe of the test that started them open; a
# server started once here means each test program starts in about a tenth of a second.
add_test(NAME wineserver_start.${QD_ARCH} COMMAND sh -c
  "exec </dev/null >/dev/null 2>&1; S=${QD_WINESERVER}; $S -k; $S -w; $S -p && ${QD_WINE} wineboot")
add_test(NAME wineserver_stop.${QD_ARCH} COMMAND ${QD_WINESERVER} -k)
set_tests_properties(wineserver_start.${QD_ARCH} PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${QD_WINE_ENV}")
set_tests_properties(wineserver_stop.${QD_ARCH} PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${QD_WINE_ENV}")
