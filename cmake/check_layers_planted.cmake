# cmake -DCHECK=.../check_layers.cmake -DWORK_DIR=... -P check_layers_planted.cmake
cmake_minimum_required(VERSION 3.25)
# Runs the layer check over a small tree that keeps every rule, then over the
# same tree with one wrong include planted at a time: each plant must fail the
# check, and the failure must name the file it was planted in.

set(tree "${WORK_DIR}/tree")

function(put relative text)
  file(WRITE "${tree}/src/${relative}" "#pragma once\n${text}\n")
endfunction()

# One file per folder at least, with every kind of include the check must let
# through: each form, a path beside the file, an equal layer, a folder's own
# subfolder named like a folder of src/, and headers that are not ours.
function(make_clean_tree)
  file(REMOVE_RECURSE "${tree}")
  put(helpers/clock.h "#include <chrono>")
  put(model/record.h [[#include "helpers/clock.h"]])
  put(database/store.h "#include \"model/record.h\"\n#include \"database/sqlite/table.h\"")
  put(database/sqlite/table.h "#include \"../../helpers/clock.h\"")
  put(api/client.h "#include <model/record.h>\n#include \"nlohmann/json.hpp\"")
  put(printing/page.h "#include <QtCore/QObject>")
  put(printing/ticket.h "#include \"printing/page.h\"\n#include \"../model/record.h\"\n#include \"helpers/clock.h\"")
  put(shell/events.h "#include \"helpers/clock.h\"\n#include \"./route_names.h\"")
  put(shell/route_names.h "")
  put(controller/run.h
      "#include \"database/store.h\"\n#include \"printing/ticket.h\"\n#include \"shell/events.h\"")
  put(sale/rules.h "")
  put(sale/total.h "#include \"model/record.h\"\n#include <helpers/clock.h>\n#include \"rules.h\"\n#include <vector>")
  put(state/home/sale/session.h "#include \"sale/total.h\"\n#include \"controller/run.h\"")
  put(state/home/panel.h "#include \"sale/session.h\"\n#include \"../paging/pages.h\"")
  put(state/paging/pages.h "")
  put(screens/home.h "#include \"state/home/panel.h\"")
  file(WRITE "${tree}/src/main.cpp" "#include \"screens/home.h\"\n")
endfunction()

function(run_check out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out}_result "${result}" PARENT_SCOPE)
  set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

make_clean_tree()
run_check(clean)
if(NOT clean_result EQUAL 0)
  message(FATAL_ERROR "The check fails a tree that keeps the layers:\n${clean_output}")
endif()

# The file planted in, and the line added to it.
set(plants
    [[model/record.h|#include "controller/run.h"]]
    [[model/record.h|#include <controller/run.h>]]
    [[model/record.h|#include "../controller/run.h"]]
    [[model/deep/planted.h|#include "./../../state/home/panel.h"]]
    [[model/record.h|  #  include   <state/home/panel.h>]]
    [[model/record.h|#include "../../outside.h"]]
    [[controller/run.h|#include "state/home/panel.h"]]
    [[sale/total.h|#include "state/home/panel.h"]]
    [[sale/total.h|#include <controller/run.h>]]
    [[sale/total.h|#include "../database/store.h"]]
    [[sale/total.h|#include "shell/events.h"]]
    [[database/store.h|#include "api/client.h"]]
    [[database/sqlite/table.h|#include "../../shell/events.h"]]
    [[database/store.h|#include <printing/ticket.h>]]
    [[api/client.h|#include "database/store.h"]]
    [[api/client.h|#include "shell/events.h"]]
    [[printing/ticket.h|#include "database/store.h"]]
    [[printing/ticket.h|#include <api/client.h>]]
    [[printing/ticket.h|#include "../shell/events.h"]]
    [[shell/events.h|#include "printing/ticket.h"]]
    [[shell/events.h|#include "controller/run.h"]]
    [[extra/planted.h|#include "helpers/clock.h"]])

set(missed)
foreach(plant IN LISTS plants)
  string(FIND "${plant}" "|" bar)
  string(SUBSTRING "${plant}" 0 ${bar} file)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${plant}" ${start} -1 line)
  make_clean_tree()
  file(APPEND "${tree}/src/${file}" "${line}\n")
  run_check(planted)
  string(FIND "${planted_output}" "src/${file}" named)
  if(planted_result EQUAL 0 OR named EQUAL -1)
    list(APPEND missed "src/${file}: ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

if(missed)
  list(JOIN missed "\n  " text)
  message(FATAL_ERROR "The layer check let these planted includes through:\n  ${text}")
endif()
list(LENGTH plants count)
message(STATUS "Each of ${count} planted includes failed the layer check")
