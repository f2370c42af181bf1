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

# nuvela_add_test_folder(DIR <folder> PREFIX <name> LABEL <area>
#                        [LIBS <targets...>] [DEPENDS <targets...>] [TIMEOUT <s>])
# Every tst_<name>.cpp of one folder goes into one runner executable (at most
# two: the tests of the GUI-free layer, whose main is QTEST_GUILESS_MAIN or
# QTEST_APPLESS_MAIN in Qt's terms, link the core library and the core test
# support only; the others link the UI library too). Each file is still its
# own ctest test, <prefix>_tst_<name>, run as `<runner> tst_<name>`, so it
# can be picked by name and runs in a process of its own. Tests run
# offscreen and get a fresh config and data folder, so nothing leaks from
# the developer's own runs.
function(nuvela_add_test_folder)
  cmake_parse_arguments(T "" "DIR;PREFIX;LABEL;TIMEOUT" "LIBS;DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${T_DIR}/tst_*.cpp)
  set(core_sources)
  set(ui_sources)
  foreach(src ${sources})
    file(READ ${src} text)
    if(text MATCHES "NUVELA_TEST_GUILESS_MAIN|NUVELA_TEST_APPLESS_MAIN")
      list(APPEND core_sources ${src})
    else()
      list(APPEND ui_sources ${src})
    endif()
  endforeach()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  foreach(kind core ui)
    if(NOT ${kind}_sources)
      continue()
    endif()
    set(runner ${T_PREFIX}_${kind})
    add_executable(${runner} ${NUVELA_TEST_RUNNER_MAIN} ${${kind}_sources})
    if(kind STREQUAL "core")
      target_link_libraries(${runner} PRIVATE nuvela_test_support ${T_LIBS} Qt6::Test)
      set(pch_holder nuvela_test_support)
    else()
      target_link_libraries(${runner} PRIVATE nuvela_test_support_ui ${T_LIBS} Qt6::Test)
      set(pch_holder nuvela_test_support_ui_pch)
    endif()
    if(NUVELA_PCH)
      target_precompile_headers(${runner} REUSE_FROM ${pch_holder})
    endif()
    if(T_DEPENDS)
      add_dependencies(${runner} ${T_DEPENDS})
    endif()
    if(NOT T_LIBS)
      set_property(GLOBAL APPEND PROPERTY NUVELA_TESTS_${kind} ${runner})
    endif()
    foreach(src ${${kind}_sources})
      get_filename_component(name ${src} NAME_WE)
      set(test ${T_PREFIX}_${name})
      add_test(NAME ${test} COMMAND ${runner} ${name})
      set(test_home ${CMAKE_BINARY_DIR}/test-home/${test})
      set_tests_properties(${test} PROPERTIES
        LABELS "${T_LABEL}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${test_home};XDG_CONFIG_HOME=${test_home}/config;XDG_DATA_HOME=${test_home}/data;XDG_CACHE_HOME=${test_home}/cache;XDG_RUNTIME_DIR=${test_home}/run;NUVELA_LOCAL_BACKEND=$<TARGET_FILE:nuvela_local_backend>;NUVELA_BUNDLE_DIR=${NUVELA_BUNDLE_DIR};ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
      file(MAKE_DIRECTORY ${test_home}/run)
      file(CHMOD ${test_home}/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endforeach()
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/UnitySkips.cmake)

# nuvela_fast_moc(<dirs...>): the targets of these folders (and their
# subfolders) run moc through cmake/moc_project_includes.sh.in.
option(NUVELA_FAST_MOC "Run moc with the project's include paths only" ON)
function(nuvela_fast_moc)
  if(NOT NUVELA_FAST_MOC)
    return()
  endif()
  get_target_property(real_moc Qt6::moc LOCATION)
  set(NUVELA_REAL_MOC ${real_moc})
  set(wrapper ${CMAKE_BINARY_DIR}/moc_project_includes.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc_project_includes.sh.in ${wrapper}
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(dirs ${ARGN})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
      endif()
    endforeach()
  endwhile()
endfunction()
