# A library's users see only the headers it exports: links to them in a folder of the build
# tree, which is all its users' include path holds of it, while its own sources see all of its
# headers. A header another one includes by name must be exported with it, or by a library it
# passes on to its users; tests/layers compiles each exported header on its own on the include
# path of every target that sees it, and holds the names in FRAMESCOPE_EXPORTED_HEADERS for that.
function(framescope_export_headers target)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/exported/${target})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  foreach(header ${ARGN})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${folder}/${header} SYMBOLIC)
  endforeach()
  set_property(TARGET ${target} PROPERTY FRAMESCOPE_EXPORTED_HEADERS ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${folder})
  else()
    target_include_directories(${target} PUBLIC ${folder} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()
