# dravel's tool-interface site, tool runners and document saving (static library linked
# into dravel.exe). The application implements CSiteHost (paint/shell/site_host.h).
set(_site ${CMAKE_CURRENT_SOURCE_DIR}/shell)
add_library(dravel_site STATIC
  ${_site}/site_host.h
  ${_site}/site.cpp ${_site}/site.h
  ${_site}/site_texts.cpp ${_site}/site_texts.h
  ${_site}/toolparams.cpp ${_site}/toolparams.h
  ${_site}/toolrun.cpp ${_site}/toolrun.h
  ${_site}/toolrequest.cpp ${_site}/toolrequest.h
  ${_site}/docsave.cpp ${_site}/docsave.h)
target_include_directories(dravel_site PUBLIC ${_site} ${CMAKE_SOURCE_DIR}/include)
target_compile_options(dravel_site PRIVATE ${QD_WARNINGS})
target_link_libraries(dravel_site PUBLIC qdapi qdwa qdfrg ioxfer32 user32 gdi32)
