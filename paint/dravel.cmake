# dravel.exe: the application object, main frame, control bars, start-up windows and
# commands (a static library, so that tests can use its classes) and the program with
# its resources. The shell, site and tools libraries join when they exist.
set(_app ${CMAKE_CURRENT_SOURCE_DIR}/shell)
add_library(dravel_app STATIC
  ${_app}/app.cpp ${_app}/app.h
  ${_app}/app_commands.cpp
  ${_app}/app_rules.cpp ${_app}/app_rules.h
  ${_app}/app_services.cpp
  ${_app}/app_resource.h
  ${_app}/bars.cpp ${_app}/bars.h
  ${_app}/helpdlg.cpp ${_app}/helpdlg.h
  ${_app}/mainfrm.cpp ${_app}/mainfrm.h
  ${_app}/startwnd.cpp ${_app}/startwnd.h
  ${_app}/tool_table.cpp ${_app}/tool_table.h
  ${_app}/wndclasses.cpp ${_app}/wndclasses.h)
target_include_directories(dravel_app PUBLIC ${_app} ${CMAKE_SOURCE_DIR}/include ${CMAKE_CURRENT_SOURCE_DIR}/tools)
target_compile_options(dravel_app PRIVATE ${QD_WARNINGS})
target_link_libraries(dravel_app PUBLIC qdframework_docview qdframework plugin lumbro qdtmb132 ioxfer32 qdwa
                      qdfrg qdxform qdwablt qdapi comdlg32 comctl32 shell32 version user32 gdi32)
foreach(lib dravel_shell dravel_site dravel_tools dravel_commands)
  if(TARGET ${lib})
    target_link_libraries(dravel_app PUBLIC ${lib})
  endif()
endforeach()

qd_program(dravel OUTPUT_NAME dravel WIN32
  SOURCES ${_app}/app_main.cpp ${_app}/app_dravel.rc
  LIBS dravel_app)
# The tools' panes and pictures join the program's one resource script (the linker does
# not merge two compiled resource objects).
if(DRAVEL_TOOLS_RC)
  get_filename_component(_tools_rc_dir ${DRAVEL_TOOLS_RC} DIRECTORY)
  set_property(SOURCE ${_app}/app_dravel.rc APPEND PROPERTY COMPILE_DEFINITIONS DRAVEL_TOOLS_RC)
  set_property(SOURCE ${_app}/app_dravel.rc APPEND PROPERTY INCLUDE_DIRECTORIES ${_tools_rc_dir})
  set_property(SOURCE ${_app}/app_dravel.rc APPEND PROPERTY OBJECT_DEPENDS ${DRAVEL_TOOLS_RC})
endif()
set_property(SOURCE ${_app}/app_dravel.rc APPEND PROPERTY OBJECT_DEPENDS
  ${_app}/dravel_shell.rc ${_app}/res/toolbars.rc2 ${_app}/res/options.rc2)
