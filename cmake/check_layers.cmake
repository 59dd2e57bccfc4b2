# cmake -DSOURCE_DIR=... -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
# Fails when a file under src/ includes a header of a folder above its own:
# every `#include "x/..."` is checked against the layer of the including
# file's top folder. Equal layers may include each other.

# The layers, bottom up. helpers/ includes nothing of ours; shell/ (the
# shell-events interface and route names) and printing/ (ticket layouts and
# printer channels) need only helpers/ and model/ and serve the controllers,
# states and screens, so they sit beside the stores and the clients.
set(layer_helpers 0)
set(layer_model 1)
set(layer_database 2)
set(layer_api 2)
set(layer_printing 2)
set(layer_shell 2)
set(layer_controller 3)
set(layer_sale 4)
set(layer_state 4)
set(layer_screens 5)

set(failures)
set(checked 0)
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${SOURCE_DIR}/src/*")
foreach(file ${sources})
  file(RELATIVE_PATH relative "${SOURCE_DIR}/src" "${file}")
  # src/main.cpp is the program: it stands on top of every layer.
  if(NOT relative MATCHES "\\.(h|cpp)$" OR NOT relative MATCHES "^([^/]+)/")
    continue()
  endif()
  set(from "${CMAKE_MATCH_1}")
  if(NOT DEFINED layer_${from})
    list(APPEND failures "src/${relative}: the folder ${from}/ has no layer in check_layers.cmake")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
  foreach(line ${lines})
    string(REGEX MATCH "\"([^/\"]+)/" ignored "${line}")
    set(to "${CMAKE_MATCH_1}")
    if(NOT DEFINED layer_${to})
      continue() # not a folder of src/ (a test-only or third-party path)
    endif()
    if(layer_${from} LESS layer_${to})
      list(APPEND failures "src/${relative} (${from}) includes ${to}/, a layer above it")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "An include runs upward between the layers:\n  ${text}\n"
                      "Layers, bottom up: helpers < model < database = api = printing = shell < "
                      "controller < sale = state < screens.")
endif()
message(STATUS "No include runs upward (${checked} files under src/ checked)")
