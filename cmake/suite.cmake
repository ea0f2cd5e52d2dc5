# Target helpers shared by every deliverable, stand-in library and test of the suite.
#
# Runtime: the suite's programs and libraries link the GCC runtime (libstdc++, libgcc_s,
# winpthread) as DLLs shipped in the output folder, so C++ exceptions thrown in one module
# (a WA constructor in Qdwa.dll, a row accessor) reach handlers in another on both
# architectures. Modules that load into foreign processes (filter modules, the hook
# library, the processor check) link it statically and let no exception leave them.

set(QD_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${QD_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${QD_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QD_ARCH i686)
  set(QD_GCC_RUNTIME_DLLS libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
else()
  set(QD_ARCH x86_64)
  set(QD_GCC_RUNTIME_DLLS libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
endif()

# Ship the runtime DLLs beside the programs.
foreach(dll ${QD_GCC_RUNTIME_DLLS})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    find_file(path_${dll} ${dll} PATHS /usr/${MINGW_TRIPLE}/lib /usr/${MINGW_TRIPLE}/bin NO_DEFAULT_PATH)
    set(path ${path_${dll}})
  endif()
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "GCC runtime ${dll} not found")
  endif()
  file(COPY ${path} DESTINATION ${QD_BIN_DIR})
endforeach()

add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _CRT_SECURE_NO_WARNINGS)
set(QD_WARNINGS -Wall -Wno-unknown-pragmas -Wno-missing-braces)

function(_qd_common target)
  target_compile_options(${target} PRIVATE ${QD_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/include)
endfunction()

# qd_library(<target> OUTPUT_NAME <name> [DEF <file> | STDCALL_DEF <file>] [SUFFIX <.ext>]
#            [STATIC_RUNTIME] SOURCES ... [LIBS ...])
# A shared library of the suite, named as shipped; the .def file pins exports and ordinals.
# STDCALL_DEF: a .def whose WINAPI exports carry their argument sizes (Name@8). The DLL
# exports the plain names; on i686 importers compiled against the stdcall declarations
# link by the decorated ones, so dlltool writes the import library from the .def. Other
# targets get the .def with the sizes taken off.
function(qd_library target)
  cmake_parse_arguments(A "STATIC_RUNTIME" "OUTPUT_NAME;DEF;STDCALL_DEF;SUFFIX" "SOURCES;LIBS" ${ARGN})
  if(A_STDCALL_DEF)
    get_filename_component(def_in ${A_STDCALL_DEF} ABSOLUTE)
    file(READ ${def_in} def_text)
    if(NOT QD_ARCH STREQUAL "i686")
      string(REGEX REPLACE "@[0-9]+" "" def_text "${def_text}")
    endif()
    get_filename_component(def_name ${def_in} NAME_WE)
    set(A_DEF ${CMAKE_CURRENT_BINARY_DIR}/${def_name}.def)
    file(GENERATE OUTPUT ${A_DEF} CONTENT "${def_text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def_in})
  endif()
  add_library(${target} SHARED ${A_SOURCES} ${A_DEF})
  _qd_common(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${A_OUTPUT_NAME})
  if(A_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX ${A_SUFFIX})
  endif()
  if(A_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static)
  endif()
  if(A_LIBS)
    target_link_libraries(${target} PRIVATE ${A_LIBS})
  endif()
  if(A_STDCALL_DEF AND QD_ARCH STREQUAL "i686")
    target_link_options(${target} PRIVATE -Wl,--kill-at)
    set(dll_name ${A_OUTPUT_NAME}${CMAKE_SHARED_LIBRARY_SUFFIX})
    if(A_SUFFIX)
      set(dll_name ${A_OUTPUT_NAME}${A_SUFFIX})
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${MINGW_TRIPLE}-dlltool --input-def ${A_DEF}
              --output-lib $<TARGET_LINKER_FILE:${target}> --kill-at --dllname ${dll_name}
      VERBATIM)
  endif()
endfunction()

# qd_program(<target> OUTPUT_NAME <name> [WIN32] SOURCES ... [LIBS ...])
function(qd_program target)
  cmake_parse_arguments(A "WIN32" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  if(A_WIN32)
    add_executable(${target} WIN32 ${A_SOURCES})
  else()
    add_executable(${target} ${A_SOURCES})
  endif()
  _qd_common(${target})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  if(A_LIBS)
    target_link_libraries(${target} PRIVATE ${A_LIBS})
  endif()
endfunction()

# qd_test(<name> SOURCES ... [LIBS ...] [DESKTOP] [TIMEOUT s] [ENV ...] [ARGS ...])
# One GoogleTest executable run under wine64 as one CTest test. Every such test takes the
# desktop lock: under one X display the windows of test programs running side by side take
# focus and activation from each other, so window tests run one at a time (all of them
# together take about a minute). DESKTOP is still accepted for tests that say they need it.
function(qd_test name)
  if(NOT QD_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "DESKTOP;NO_GTEST" "TIMEOUT" "SOURCES;LIBS;ENV;ARGS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _qd_common(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(A_NO_GTEST)
    target_link_libraries(${name} PRIVATE qdtest ${A_LIBS})
  else()
    target_link_libraries(${name} PRIVATE qdtest GTest::gmock_main ${A_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name} ${A_ARGS} WORKING_DIRECTORY ${QD_BIN_DIR})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${A_TIMEOUT}
                       ENVIRONMENT "${QD_WINE_ENV};QD_SOURCE_DIR=${CMAKE_SOURCE_DIR};${A_ENV}")
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop)
endfunction()

# qd_script_test(<name> COMMAND ...): a check run on the Linux side (objdump, ImageMagick).
function(qd_script_test name)
  if(NOT QD_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "COMMAND;ENV" ${ARGN})
  add_test(NAME ${name} COMMAND ${A_COMMAND} WORKING_DIRECTORY ${QD_BIN_DIR})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine
                       ENVIRONMENT "${QD_WINE_ENV};QD_SOURCE_DIR=${CMAKE_SOURCE_DIR};QD_BIN_DIR=${QD_BIN_DIR};${A_ENV}")
endfunction()
