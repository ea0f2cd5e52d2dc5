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

# Ship the runtime DLLs beside the programs, stripped (the distribution's copies are mostly
# debug sections).
find_program(QD_STRIP ${MINGW_TRIPLE}-strip REQUIRED)
set(QD_RUNTIME_FILES)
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
  if(NOT EXISTS ${QD_BIN_DIR}/${dll} OR "${path}" IS_NEWER_THAN ${QD_BIN_DIR}/${dll})
    file(MAKE_DIRECTORY ${QD_BIN_DIR})
    execute_process(COMMAND ${QD_STRIP} --strip-unneeded -o ${QD_BIN_DIR}/${dll} ${path}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not strip ${path}")
    endif()
  endif()
  list(APPEND QD_RUNTIME_FILES ${QD_BIN_DIR}/${dll})
endforeach()

# What ships: every program and library of the suite except those defined under tests/
# and bench/ or marked TEST_ONLY (stand-ins of the test machine). They are linked stripped,
# and the product target gathers them with the runtime DLLs into <build>/product.
# A target or file may go into a folder of its own inside the product folder (the filter
# modules into Filters); settings files that ship are laid down only where none is there,
# so that a rebuild keeps what the programs wrote into them.
set(QD_PRODUCT_DIR ${CMAKE_BINARY_DIR}/product)
function(_qd_product target test_only folder)
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/tests/" in_tests)
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/bench/" in_bench)
  if(test_only OR in_tests EQUAL 0 OR in_bench EQUAL 0)
    return()
  endif()
  target_link_options(${target} PRIVATE -s)
  if(NOT folder)
    set(folder .)
  endif()
  set_property(GLOBAL APPEND PROPERTY QD_PRODUCT_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY QD_PRODUCT_ITEMS "--into=${folder}" $<TARGET_FILE:${target}>)
endfunction()

# qd_ship_files([FOLDER <folder>] [SETTINGS] <file>...): data files that ship beside the
# programs (or in <folder> of the product folder); SETTINGS: settings files, copied only
# where the product folder has none.
function(qd_ship_files)
  cmake_parse_arguments(A "SETTINGS" "FOLDER" "" ${ARGN})
  set(folder .)
  if(A_FOLDER)
    set(folder ${A_FOLDER})
  endif()
  set(mode --replace)
  if(A_SETTINGS)
    set(mode --keep)
  endif()
  foreach(f ${A_UNPARSED_ARGUMENTS})
    get_filename_component(f ${f} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY QD_PRODUCT_FILES ${f})
    set_property(GLOBAL APPEND PROPERTY QD_PRODUCT_ITEMS "--into=${folder}" ${mode} ${f} --replace)
  endforeach()
endfunction()

# The product folder: called once, after every folder has been added.
function(qd_product_folder)
  get_property(targets GLOBAL PROPERTY QD_PRODUCT_TARGETS)
  get_property(files GLOBAL PROPERTY QD_PRODUCT_FILES)
  get_property(items GLOBAL PROPERTY QD_PRODUCT_ITEMS)
  add_custom_target(product ALL
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/gather-product.sh ${QD_PRODUCT_DIR} --into=. ${QD_RUNTIME_FILES} ${items}
    DEPENDS ${targets} ${files}
    COMMENT "Gathering the product folder" VERBATIM)
endfunction()

add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _CRT_SECURE_NO_WARNINGS)
set(QD_WARNINGS -Wall -Wno-unknown-pragmas -Wno-missing-braces)

function(_qd_common target)
  target_compile_options(${target} PRIVATE ${QD_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/include)
endfunction()

# qd_library(<target> OUTPUT_NAME <name> [DEF <file> | STDCALL_DEF <file>] [SUFFIX <.ext>]
#            [STATIC_RUNTIME] [TEST_ONLY] [PRODUCT_FOLDER <folder>] SOURCES ... [LIBS ...])
# A shared library of the suite, named as shipped; the .def file pins exports and ordinals.
# PRODUCT_FOLDER: it ships in that folder of the product folder.
# STDCALL_DEF: a .def whose WINAPI exports carry their argument sizes (Name@8). The DLL
# exports the plain names; on i686 importers compiled against the stdcall declarations
# link by the decorated ones, so dlltool writes the import library from the .def. Other
# targets get the .def with the sizes taken off.
function(qd_library target)
  cmake_parse_arguments(A "STATIC_RUNTIME;TEST_ONLY" "OUTPUT_NAME;DEF;STDCALL_DEF;SUFFIX;PRODUCT_FOLDER" "SOURCES;LIBS" ${ARGN})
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
    if(QD_ARCH STREQUAL "i686")
      # The unwind tables are found by their section name, kept to 8 characters.
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/static-runtime-frames.c)
      target_link_options(${target} PRIVATE -Wl,--disable-long-section-names)
    endif()
  endif()
  if(A_LIBS)
    target_link_libraries(${target} PRIVATE ${A_LIBS})
  endif()
  _qd_product(${target} "${A_TEST_ONLY}" "${A_PRODUCT_FOLDER}")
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

# Every program of the 32-bit build may use the whole 4 GB address space a 64-bit system
# gives it (images of a gigabyte and their undo copies).
function(_qd_large_address_aware target)
  if(QD_ARCH STREQUAL "i686")
    target_link_options(${target} PRIVATE -Wl,--large-address-aware)
  endif()
endfunction()

# qd_program(<target> OUTPUT_NAME <name> [WIN32] [TEST_ONLY] SOURCES ... [LIBS ...])
function(qd_program target)
  cmake_parse_arguments(A "WIN32;TEST_ONLY" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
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
  _qd_large_address_aware(${target})
  _qd_product(${target} "${A_TEST_ONLY}" "")
endfunction()

# Cases that cannot run where the 32-bit build runs on an emulated processor (see
# tests/emulated-i686.skip): a GoogleTest filter leaving them out, "" elsewhere.
function(_qd_emulator_filter name out)
  set(${out} "" PARENT_SCOPE)
  if(NOT QD_EMULATED)
    return()
  endif()
  file(STRINGS ${CMAKE_SOURCE_DIR}/tests/emulated-i686.skip lines REGEX "^${name} ")
  set(patterns)
  foreach(line ${lines})
    string(REGEX REPLACE "^[^ ]+ +([^ ]+).*" "\\1" pattern "${line}")
    list(APPEND patterns ${pattern})
  endforeach()
  if(patterns)
    list(JOIN patterns ":" joined)
    set(${out} "GTEST_FILTER=-${joined};" PARENT_SCOPE)
    message(STATUS "${name}: left out on the emulated processor: ${joined}")
  endif()
endfunction()

function(_qd_test_timeout var)
  set(f ${QD_TIMEOUT_FACTOR})
  if(f GREATER 3)
    set(f 3)
  endif()
  math(EXPR t "${${var}} * ${f}")
  set(${var} ${t} PARENT_SCOPE)
endfunction()

# Tests are named <name>.<arch> (foundation_tests.i686), so that a failure says which
# build failed; qd_test_properties sets properties by the plain name (DEPENDS too).
function(qd_test_properties name)
  cmake_parse_arguments(A "" "" "PROPERTIES" ${ARGN})
  set(props)
  set(key "")
  foreach(item ${A_PROPERTIES})
    if(key STREQUAL "")
      set(key ${item})
      continue()
    endif()
    if(key STREQUAL "DEPENDS")
      set(deps)
      foreach(d ${item})
        list(APPEND deps ${d}.${QD_ARCH})
      endforeach()
      set(item "${deps}")
    endif()
    list(APPEND props ${key} "${item}")
    set(key "")
  endforeach()
  set_tests_properties(${name}.${QD_ARCH} PROPERTIES ${props})
endfunction()

# qd_test(<name> SOURCES ... [LIBS ...] [DESKTOP] [TIMEOUT s] [ENV ...] [ARGS ...])
# One GoogleTest executable run under Wine as one CTest test. Every such test takes the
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
  _qd_large_address_aware(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(A_NO_GTEST)
    target_link_libraries(${name} PRIVATE qdtest ${A_LIBS})
  else()
    target_link_libraries(${name} PRIVATE qdtest GTest::gmock_main ${A_LIBS})
  endif()
  if(QD_EMULATED AND NOT A_NO_GTEST)
    # On an emulated processor a case the emulator ends must not take its program's other
    # cases with it: those that did not pass run again one by one.
    add_test(NAME ${name}.${QD_ARCH}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run_cases.sh $<TARGET_FILE:${name}> ${A_ARGS}
             WORKING_DIRECTORY ${QD_BIN_DIR})
  else()
    add_test(NAME ${name}.${QD_ARCH} COMMAND ${name} ${A_ARGS} WORKING_DIRECTORY ${QD_BIN_DIR})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Under an emulated 32-bit processor everything takes longer (a hung test still ends
  # well inside CI's time).
  _qd_test_timeout(A_TIMEOUT)
  _qd_emulator_filter(${name} filter)
  set_tests_properties(${name}.${QD_ARCH} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${A_TIMEOUT}
                       RESOURCE_LOCK desktop
                       ENVIRONMENT "${QD_WINE_ENV};QD_SOURCE_DIR=${CMAKE_SOURCE_DIR};QD_TIMEOUT_FACTOR=${QD_TIMEOUT_FACTOR};${filter}${A_ENV}")
endfunction()

# qd_script_test(<name> COMMAND ...): a check run on the Linux side (objdump, ImageMagick).
# The environment names the loader (QD_WINE), the build (QD_ARCH) and its output folder.
function(qd_script_test name)
  if(NOT QD_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "TIMEOUT" "COMMAND;ENV" ${ARGN})
  add_test(NAME ${name}.${QD_ARCH} COMMAND ${A_COMMAND} WORKING_DIRECTORY ${QD_BIN_DIR})
  set_tests_properties(${name}.${QD_ARCH} PROPERTIES FIXTURES_REQUIRED wine
                       ENVIRONMENT "${QD_WINE_ENV};QD_SOURCE_DIR=${CMAKE_SOURCE_DIR};QD_BIN_DIR=${QD_BIN_DIR};MINGW_TRIPLE=${MINGW_TRIPLE};QD_TIMEOUT_FACTOR=${QD_TIMEOUT_FACTOR};${A_ENV}")
  if(A_TIMEOUT)
    _qd_test_timeout(A_TIMEOUT)
    set_tests_properties(${name}.${QD_ARCH} PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
endfunction()
