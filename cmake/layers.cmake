# Helpers that turn the folder layout into targets. Sources are globbed, so a
# new file in a folder joins its library without editing the build.

set(ZTMAC_SRC ${CMAKE_SOURCE_DIR}/src)

# ztmac_library(NAME DIR DEPS...): static library ztmac_NAME of DIR/*.cpp
# (program entry files *_main.cpp excluded), linking ztmac_DEP for each DEP.
function(ztmac_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  set(deps)
  foreach(d ${ARGN})
    list(APPEND deps ztmac_${d})
  endforeach()
  if(srcs)
    add_library(ztmac_${name} STATIC ${srcs})
    target_include_directories(ztmac_${name} PUBLIC ${ZTMAC_SRC} ${CMAKE_SOURCE_DIR})
    target_link_libraries(ztmac_${name} PUBLIC ${deps})
  else()
    add_library(ztmac_${name} INTERFACE)
    target_include_directories(ztmac_${name} INTERFACE ${ZTMAC_SRC} ${CMAKE_SOURCE_DIR})
    target_link_libraries(ztmac_${name} INTERFACE ${deps})
  endif()
endfunction()

function(ztmac_layer name)
  ztmac_library(${name} src/${name} ${ARGN})
endfunction()

# ztmac_program(NAME MAINFILE LIB): built only once its entry file exists.
function(ztmac_program name main lib)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${main})
    add_executable(${name} ${CMAKE_SOURCE_DIR}/${main})
    target_link_libraries(${name} PRIVATE ztmac_${lib})
  endif()
endfunction()

# ztmac_alias(PROGRAM FILENAME): a copy of PROGRAM under another file name,
# installed with the translator modules (the names ztmac looks for).
function(ztmac_alias prog fname)
  if(TARGET ${prog})
    add_custom_command(TARGET ${prog} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${prog}>
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${fname})
    install(PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${fname} DESTINATION ${ZTMAC_MODULE_DIR})
  endif()
endfunction()
