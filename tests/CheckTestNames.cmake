# Every test registered with ctest is named by what it holds, in a name that fits a terminal's
# line: no value printed after it ("# GetParam() = ..."), no parameterised case named by its
# number alone, at most 100 characters. Run as
# cmake -DCTEST=<ctest> -DBUILD_DIR=<build> -P CheckTestNames.cmake.
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed:\n${listing}")
endif()

string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" lines "${listing}")
set(failures "")
foreach(line ${lines})
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
  string(LENGTH "${name}" length)
  if(name MATCHES "#" OR name MATCHES "/[0-9]+$" OR length GREATER 100)
    string(APPEND failures "\n  ${name}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Test names with a printed value, a bare number or over 100 characters:${failures}")
endif()
