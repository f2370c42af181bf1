# Shared build helpers.

# Small precompiled headers: only what most files of a layer include. A
# large one (the Qt umbrella headers) makes every compiler-cache hit read
# the whole header file, which costs more than it saves once the cache is
# warm.
option(NUVELA_PCH "Use the small precompiled headers" ON)
set(NUVELA_PCH_CORE
  <QString> <QStringList> <QList> <QObject> <QPointer> <QJsonObject> <QJsonArray>
  <QLoggingCategory> <QCoro/QCoroTask> <optional> <functional> <memory>)
set(NUVELA_PCH_UI <QWidget> <QLabel> <QVBoxLayout> <QHBoxLayout> <QPushButton>)

# nuvela_use_pch(<target> [ui]): the layer's precompiled header on a target.
function(nuvela_use_pch target)
  if(NOT NUVELA_PCH)
    return()
  endif()
  set(headers ${NUVELA_PCH_CORE})
  if("ui" IN_LIST ARGN)
    list(APPEND headers ${NUVELA_PCH_UI})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# nuvela_add_test(NAME <name> LABEL <area> SOURCES <files...> [KIND core|ui]
#                 [LIBS <targets...>] [TIMEOUT <s>])
# Registers one Qt Test executable with ctest. A test of the GUI-free layer
# (KIND core; by default a test whose main is QTEST_GUILESS_MAIN) links the
# core library and the core test support only; any other links the UI
# library too. Tests run offscreen and get a fresh config and data folder,
# so nothing leaks from the developer's own runs.
function(nuvela_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT;KIND" "SOURCES;LIBS" ${ARGN})
  if(NOT T_KIND)
    list(GET T_SOURCES 0 first_source)
    file(READ ${first_source} text)
    if(text MATCHES "QTEST_GUILESS_MAIN|QTEST_APPLESS_MAIN")
      set(T_KIND core)
    else()
      set(T_KIND ui)
    endif()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_KIND STREQUAL "core")
    target_link_libraries(${T_NAME} PRIVATE nuvela_test_support ${T_LIBS} Qt6::Test)
    set(pch_holder nuvela_test_support)
  else()
    target_link_libraries(${T_NAME} PRIVATE nuvela_test_support_ui ${T_LIBS} Qt6::Test)
    set(pch_holder nuvela_test_support_ui_pch)
  endif()
  if(NUVELA_PCH)
    target_precompile_headers(${T_NAME} REUSE_FROM ${pch_holder})
  endif()
  if(NOT T_LIBS)
    set_property(GLOBAL APPEND PROPERTY NUVELA_TESTS_${T_KIND} ${T_NAME})
  endif()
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
