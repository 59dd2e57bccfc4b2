# Registers the test layers_include_downward (check_layers.cmake: no file of
# src/ includes a header of a folder above its own, nor sale/, printing/ or
# shell/ one of a folder they do not need), the test
# layers_check_fails_planted_includes (each kind of wrong include, planted in a
# small tree, fails that check) and the test
# core_has_no_widgets: it fails when a source file outside
# src/screens/ (src/main.cpp, the program, aside) includes a header of a Qt
# Widgets module or of src/screens/, or when the core library links a Widgets
# library, directly or through another target.

# Every library the target links, following targets through their own links.
function(_pos_link_closure target out)
  set(seen ${${out}})
  set(items)
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND items ${direct})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND items ${interface})
  endif()
  foreach(item ${items})
    # $<LINK_ONLY:X> still links X; other generator expressions are kept as
    # text, so a Widgets library named inside one is still seen.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(TARGET "${item}")
      get_target_property(aliased "${item}" ALIASED_TARGET)
      if(aliased)
        list(APPEND seen "${aliased}")
        set(item "${aliased}")
      endif()
      _pos_link_closure("${item}" seen)
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_pos_register_core_boundary_test target)
  set(links)
  _pos_link_closure(${target} links)
  # Where the Qt module headers live: the folder above QtWidgets.
  get_target_property(qt_includes Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(qt_root "")
  foreach(dir ${qt_includes})
    get_filename_component(name "${dir}" NAME)
    if(name STREQUAL "QtWidgets")
      get_filename_component(qt_root "${dir}" DIRECTORY)
    endif()
  endforeach()
  set(inputs "${CMAKE_BINARY_DIR}/core_boundary_inputs.cmake")
  file(CONFIGURE OUTPUT "${inputs}" CONTENT
    "set(CORE_TARGET [==[${target}]==])\nset(CORE_LINKS [==[${links}]==])\nset(QT_INCLUDE_ROOT [==[${qt_root}]==])\n")
  add_test(NAME core_has_no_widgets
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DINPUTS=${inputs}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_core_boundary.cmake)
endfunction()

# Registered once the whole tree is configured, so that links added anywhere
# later are seen too.
function(pos_add_core_boundary_test target)
  add_test(NAME layers_include_downward
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
  add_test(NAME layers_check_fails_planted_includes
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
            -DWORK_DIR=${CMAKE_BINARY_DIR}/layers_planted -P ${CMAKE_SOURCE_DIR}/cmake/check_layers_planted.cmake)
  # A deferred call reads its arguments when it runs: write the name in now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _pos_register_core_boundary_test [[${target}]])")
endfunction()
