# Running the x86_64 build's tests under wine64: a private prefix inside the build tree and
# one persistent wineserver for the whole ctest run (started and stopped as fixtures).
set(QD_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(QD_WINE_ENV WINEPREFIX=${QD_WINEPREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
set(CMAKE_CROSSCOMPILING_EMULATOR env ${QD_WINE_ENV} /usr/lib/wine/wine64)
set(QD_WINE /usr/lib/wine/wine64)
set(QD_WINESERVER /usr/lib/wine/wineserver64)

add_custom_command(OUTPUT ${QD_WINEPREFIX}/.qd-stamp
  COMMAND ${CMAKE_SOURCE_DIR}/cmake/make-wineprefix.sh ${QD_WINEPREFIX} ${QD_WINEPREFIX}/.qd-stamp
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/make-wineprefix.sh
  COMMENT "Creating the Wine prefix"
  VERBATIM)
add_custom_target(wineprefix ALL DEPENDS ${QD_WINEPREFIX}/.qd-stamp)

# Wine's system processes keep the output pipe of the test that started them open; a
# server started once here means each test program starts in about a tenth of a second.
add_test(NAME wineserver_start COMMAND sh -c
  "exec </dev/null >/dev/null 2>&1; S=${QD_WINESERVER}; $S -k; $S -w; $S -p && ${QD_WINE} wineboot")
add_test(NAME wineserver_stop COMMAND ${QD_WINESERVER} -k)
set_tests_properties(wineserver_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${QD_WINE_ENV}")
set_tests_properties(wineserver_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${QD_WINE_ENV}")
