# Common build rules: warnings, sanitizers, and one library per source folder.

add_library(tolvar_options INTERFACE)
target_compile_options(tolvar_options INTERFACE -Wall -Wextra -Werror -Wno-missing-field-initializers
                                                -msse2 -mcx16 -fno-strict-aliasing)
target_include_directories(tolvar_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
find_package(Threads REQUIRED)
target_link_libraries(tolvar_options INTERFACE Threads::Threads)

if(TOLVAR_SANITIZE)
  string(REPLACE ";" "," _tolvar_san "${TOLVAR_SANITIZE}")
  target_compile_options(tolvar_options INTERFACE -fsanitize=${_tolvar_san} -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
  target_link_options(tolvar_options INTERFACE -fsanitize=${_tolvar_san})
endif()
if(TOLVAR_FUZZ)
  # Coverage for the fuzzers in every library; only the fuzz targets link libFuzzer's main. The gcc builds hold the
  # warnings to errors; clang's own extra warnings are shown here but do not stop the fuzzers.
  target_compile_options(tolvar_options INTERFACE -fsanitize=fuzzer-no-link -Wno-error)
endif()

# tolvar_library(NAME FOLDER [DEPS lib...] [PACKAGES pkg-config-module...])
# Builds every .cpp below FOLDER into one static library. Folders of other layers are linked, never globbed twice.
function(tolvar_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PACKAGES;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(_ex ${ARG_EXCLUDE})
    list(FILTER _sources EXCLUDE REGEX "${_ex}")
  endforeach()
  if(NOT _sources)
    # Interfaces only, so far.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tolvar_options ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  target_link_libraries(${name} PUBLIC tolvar_options ${ARG_DEPS})
  foreach(_pkg ${ARG_PACKAGES})
    string(MAKE_C_IDENTIFIER ${_pkg} _id)
    if(NOT TARGET PkgConfig::${_id})
      pkg_check_modules(${_id} REQUIRED IMPORTED_TARGET GLOBAL ${_pkg})
    endif()
    target_link_libraries(${name} PUBLIC PkgConfig::${_id})
  endforeach()
endfunction()

# tolvar_tests(NAME FOLDER DEPS lib... [LABELS label...] [LOCK resource] [SERIAL])
# One GoogleTest executable per test folder; each test is registered with CTest. Tests that share a LOCK (a display
# server, say) never run at the same time.
function(tolvar_tests name folder)
  cmake_parse_arguments(ARG "SERIAL" "LOCK" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources} ${PROJECT_SOURCE_DIR}/tests/support/PrivateHome.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Pictures and files a test writes for a look go to its own build folder.
  target_compile_definitions(${name} PRIVATE TOLVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TOLVAR_BUILD_DIR="${PROJECT_BINARY_DIR}")
  # An empty value would shift the pairs after it: each property is added only when it has one.
  set(_properties "")
  if(ARG_LABELS)
    list(APPEND _properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_LOCK)
    list(APPEND _properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(ARG_SERIAL)
    # Real-time tests: nothing else runs beside them, so a loaded machine cannot make them miss a deadline.
    list(APPEND _properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${_properties})
endfunction()

find_package(PkgConfig REQUIRED)
