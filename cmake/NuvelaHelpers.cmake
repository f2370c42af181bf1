# Shared build helpers.

# The precompiled header every target of ours reuses, so Qt's large headers
# are parsed once per build instead of once per file.
set(NUVELA_PCH_HEADERS
  <QtCore/QtCore>
  <QtNetwork/QtNetwork>
  <QCoro/QCoroTask>
  <QCoro/QCoroNetworkReply>
  <QCoro/QCoroTimer>)

# nuvela_add_test(NAME <name> LABEL <area> SOURCES <files...> [LIBS <targets...>])
# Registers one Qt Test executable with ctest. Tests run offscreen and get a
# fresh config and data folder, so nothing leaks from the developer's own runs.
function(nuvela_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE nuvela_test_support ${T_LIBS} Qt6::Test)
  target_precompile_headers(${T_NAME} REUSE_FROM nuvela_test_support)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(test_home ${CMAKE_BINARY_DIR}/test-home/${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${test_home};XDG_CONFIG_HOME=${test_home}/config;XDG_DATA_HOME=${test_home}/data;XDG_CACHE_HOME=${test_home}/cache;XDG_RUNTIME_DIR=${test_home}/run;NUVELA_LOCAL_BACKEND=$<TARGET_FILE:nuvela_local_backend>;NUVELA_BUNDLE_DIR=${NUVELA_BUNDLE_DIR};ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  file(MAKE_DIRECTORY ${test_home}/run)
  file(CHMOD ${test_home}/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
