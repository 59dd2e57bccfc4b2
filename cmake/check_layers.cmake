# cmake -DSOURCE_DIR=... -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
# Fails when a file under src/ includes a header it may not: one of a folder
# above its own, or, from a folder that needs only a few below it, one of any
# other folder. Every include is read: "x/...", <x/...> and relative paths
# ("../x/..."), each found where the compiler finds it: a quoted path beside
# the including file first (a relative one always there), else from src/.
# Of one rank, only sale/ and state/ meet: a state class uses the sale
# arithmetic. The stores, the clients, the printing and the shell interface
# are independent of each other: none includes another.

# The layers, bottom up. helpers/ includes nothing of ours; shell/ (the
# shell-events interface and route names) and printing/ (ticket layouts and
# printer channels) serve the controllers, states and screens, so they sit
# beside the stores and the clients.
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

# Folders that may include only these (and themselves), whatever their layer:
# sale/ is plain arithmetic over records; printing/ lays out and sends what it
# is handed (the look-ups come through its own TicketLookups); shell/ is an
# interface the core calls.
set(only_sale helpers model)
set(only_printing helpers model)
set(only_shell helpers model)

# Folders of one rank that include none of each other: a store or a client
# that told the shell something, or printed, would skip the controller that
# decides what the cashier sees.
set(independent database api printing shell)

set(root "${SOURCE_DIR}/src")
cmake_path(NORMAL_PATH root)
set(failures)
set(checked 0)
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${root}/*")
foreach(file ${sources})
  file(RELATIVE_PATH relative "${root}" "${file}")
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
  get_filename_component(directory "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(quoted "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(quoted STREQUAL "<")
      set(written "<${path}>")
    else()
      set(written "\"${path}\"")
    endif()

    set(target "")
    if(quoted STREQUAL "\"")
      set(beside "${directory}/${path}")
      cmake_path(NORMAL_PATH beside)
      if(path MATCHES "^\\.\\.?/" OR (EXISTS "${beside}" AND NOT IS_DIRECTORY "${beside}"))
        set(target "${beside}")
      endif()
    endif()
    if(target STREQUAL "")
      set(target "${root}/${path}")
      cmake_path(NORMAL_PATH target)
    endif()

    cmake_path(IS_PREFIX root "${target}" NORMALIZE inside)
    if(NOT inside)
      list(APPEND failures "src/${relative} (${from}) includes ${written}, outside src/")
      continue()
    endif()
    file(RELATIVE_PATH reached "${root}" "${target}")
    if(NOT reached MATCHES "^([^/]+)/")
      continue() # a file of src/ itself
    endif()
    set(to "${CMAKE_MATCH_1}")
    if(NOT DEFINED layer_${to} OR to STREQUAL from)
      continue() # not a folder of src/ (a system or third-party path), or its own
    endif()
    if(from IN_LIST independent AND to IN_LIST independent)
      list(APPEND failures "src/${relative} (${from}) includes ${written}: ${from}/ and ${to}/ are independent")
    elseif(DEFINED only_${from})
      if(NOT to IN_LIST only_${from})
        list(JOIN only_${from} "/, " allowed)
        list(APPEND failures "src/${relative} (${from}) includes ${written}: ${from}/ includes only ${allowed}/")
      endif()
    elseif(layer_${from} LESS layer_${to})
      list(APPEND failures "src/${relative} (${from}) includes ${written}, a layer above it")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "An include runs against the layers:\n  ${text}\n"
                      "Layers, bottom up: helpers < model < database = api = printing = shell < "
                      "controller < sale = state < screens; sale/, printing/ and shell/ include only "
                      "helpers/ and model/; database/, api/, printing/ and shell/ include none of each other.")
endif()
message(STATUS "No include runs against the layers (${checked} files under src/ checked)")
