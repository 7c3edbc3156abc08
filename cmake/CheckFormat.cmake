# cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<repo> -P CheckFormat.cmake
# Fails when a C++ source of the repository differs from what .clang-format makes of it.
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format not found: run scripts/setup-deps")
endif()
set(files)
foreach(dir src tests apps bench fuzz)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
endforeach()
list(LENGTH files count)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
                RESULT_VARIABLE rc ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${errors}\nFormat these files with: clang-format -i FILE")
endif()
message(STATUS "${count} files formatted as .clang-format says")
