# How the engine is put together.
#
# Every subsystem folder is an OBJECT library. Console variables, commands and runtime
# classes register themselves from static objects, and a static archive would silently
# drop any object file that nothing references; object libraries link every object file
# of a subsystem into each program that uses it, so no registration can vanish.
#
# Registration order follows link order, which follows the order of the object files:
# sources are taken sorted by name (CMake sorts glob results) and subsystems are linked
# in the order they were declared, so every build on every machine registers alike.

set(ZAN_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/source")

# With ZAN_SHARED_LAYERS, each subsystem's objects also make one shared library, and programs link
# those instead of the objects: the test build's hundreds of programs then share one copy of the
# engine instead of carrying a sanitized copy each. The libraries hold every object of their
# subsystem, as the object libraries do, and load lowest layer first, so registration order holds;
# --no-as-needed keeps a layer that a program reaches only through its registrations.
if(ZAN_SHARED_LAYERS)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

set(ZAN_WARNINGS -Wall -Wextra)
if(ZAN_WERROR)
  list(APPEND ZAN_WARNINGS -Werror)
endif()

# Source paths in the engine's messages (__FILE__ in the store's log lines) are relative to the
# repository, not the build machine's folders. Only the macro changes: debug information keeps
# the full paths that debuggers and sanitizer reports look the sources up by.
set(ZAN_SOURCE_PATHS "-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")

# The undefined-behaviour checks leave out the dynamic-type check (vptr): the AngelScript library
# keeps its classes' type information to itself, so the check cannot match the engine's objects
# against their interfaces (asIScriptEngine and the rest) and reports every call into it.
if(ZAN_FUZZ)
  # Engine code gets the fuzzer's coverage hooks; only the fuzz programs link its main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(ZAN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
elseif(ZAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# zan_add_subsystem(NAME <name> [FOLDERS <paths under source/>] [SOURCES <files under source/>]
#                   [DEPENDS <subsystems>] [LIBRARIES <libs>] [ARCHIVES <libs>])
# Builds every .cpp of the folders (not of their sub-folders), and the files named, into the
# OBJECT library zan_<name>. ARCHIVES are libraries like LIBRARIES, but static archives built
# without position-independent code: a shared layer cannot hold them, so its programs link them. A subsystem depends only on subsystems declared before it: the
# layers form one chain, and a dependency on a later one (upward, or a cycle) stops the build.
function(zan_add_subsystem)
  cmake_parse_arguments(ARG "" "NAME" "FOLDERS;SOURCES;DEPENDS;LIBRARIES;ARCHIVES" ${ARGN})
  get_property(declared GLOBAL PROPERTY ZAN_SUBSYSTEMS)
  foreach(dep IN LISTS ARG_DEPENDS)
    if(NOT dep IN_LIST declared)
      message(FATAL_ERROR "Subsystem ${ARG_NAME} depends on ${dep}, which is not a layer below it")
    endif()
  endforeach()
  set(sources "")
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS "${ZAN_SOURCE_ROOT}/${folder}/*.cpp")
    list(SORT found)
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS ARG_SOURCES)
    list(APPEND sources "${ZAN_SOURCE_ROOT}/${file}")
  endforeach()
  set(target zan_${ARG_NAME})
  if(sources)
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PUBLIC "${ZAN_SOURCE_ROOT}")
    target_compile_options(${target} PRIVATE ${ZAN_WARNINGS} ${ZAN_SOURCE_PATHS})
    if(ZAN_SHARED_LAYERS)
      # The objects go into the shared library, the archives into its programs.
      target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES})
      add_library(${target}_shared SHARED)
      target_link_libraries(${target}_shared PRIVATE ${target})
      target_include_directories(${target}_shared PUBLIC "${ZAN_SOURCE_ROOT}")
      target_link_libraries(${target}_shared PUBLIC ${ARG_LIBRARIES})
      foreach(archive IN LISTS ARG_ARCHIVES)
        target_link_libraries(${target}_shared INTERFACE "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${archive}>")
      endforeach()
      set_target_properties(${target}_shared PROPERTIES OUTPUT_NAME ${target}
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/layers")
    elseif(ARG_LIBRARIES OR ARG_ARCHIVES)
      target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES} ${ARG_ARCHIVES})
    endif()
  else()
    # A subsystem of headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${ZAN_SOURCE_ROOT}")
    if(ARG_LIBRARIES OR ARG_ARCHIVES)
      target_link_libraries(${target} INTERFACE ${ARG_LIBRARIES} ${ARG_ARCHIVES})
    endif()
    if(ZAN_SHARED_LAYERS)
      add_library(${target}_shared INTERFACE)
      target_link_libraries(${target}_shared INTERFACE ${target})
    endif()
  endif()
  if(ZAN_SHARED_LAYERS)
    foreach(dep IN LISTS ARG_DEPENDS)
      if(sources)
        target_link_libraries(${target}_shared PUBLIC zan_${dep}_shared)
      else()
        target_link_libraries(${target}_shared INTERFACE zan_${dep}_shared)
      endif()
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY ZAN_SUBSYSTEMS ${ARG_NAME})
  set_property(GLOBAL PROPERTY ZAN_DEPENDS_${ARG_NAME} ${ARG_DEPENDS})
endfunction()

# zan_write_link_manifest(<file>): writes, once the build is generated, one line per subsystem:
# its name, its dependencies and its objects, none for one of headers only (tab-separated, lists
# ;-separated), for the link check (scripts/check-links.py).
function(zan_write_link_manifest file)
  get_property(all GLOBAL PROPERTY ZAN_SUBSYSTEMS)
  set(content "")
  foreach(name IN LISTS all)
    get_target_property(type zan_${name} TYPE)
    get_property(deps GLOBAL PROPERTY ZAN_DEPENDS_${name})
    # A subsystem without objects (an empty room) still carries the chain through it.
    if(type STREQUAL "OBJECT_LIBRARY")
      string(APPEND content "${name}\t${deps}\t$<TARGET_OBJECTS:zan_${name}>\n")
    else()
      string(APPEND content "${name}\t${deps}\t\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT "${file}" CONTENT "${content}")
endfunction()

# The subsystems a program needs: the ones named and everything they depend on,
# in declaration order.
function(zan_resolve_subsystems out)
  set(wanted ${ARGN})
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    foreach(name IN LISTS wanted)
      get_property(deps GLOBAL PROPERTY ZAN_DEPENDS_${name})
      foreach(dep IN LISTS deps)
        if(NOT dep IN_LIST wanted)
          list(APPEND wanted ${dep})
          set(changed TRUE)
        endif()
      endforeach()
    endforeach()
  endwhile()
  get_property(all GLOBAL PROPERTY ZAN_SUBSYSTEMS)
  set(ordered "")
  foreach(name IN LISTS all)
    if(name IN_LIST wanted)
      list(APPEND ordered ${name})
    endif()
  endforeach()
  set(${out} ${ordered} PARENT_SCOPE)
endfunction()

# zan_link_subsystems(<target> <subsystems>): links the object files of the named
# subsystems and of everything they depend on into <target>.
function(zan_link_subsystems target)
  zan_resolve_subsystems(names ${ARGN})
  if(ZAN_SHARED_LAYERS)
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
    foreach(name IN LISTS names)
      target_link_libraries(${target} PRIVATE zan_${name}_shared)
    endforeach()
    # The sanitizer runtime reads its default options and suppressions, and gives up dlclose,
    # only to definitions in the program itself: those of a shared library come after its own.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND "framework" IN_LIST names)
      target_sources(${target} PRIVATE "${ZAN_SOURCE_ROOT}/framework/sanitizerModules.cpp")
    endif()
    return()
  endif()
  foreach(name IN LISTS names)
    target_link_libraries(${target} PRIVATE zan_${name})
  endforeach()
endfunction()

# zan_add_test_folder(FOLDER <path under tests/> SUBSYSTEMS <subsystems> [LIBRARIES <libs>] [LABELS <labels>]
#                     [ONLY <stems>] [SUPPORT <sources>])
# FOLDER . is the top of tests/ (the program's entry), named "entry" in the tests' names.
# Shared test helpers live in tests/support and are included, not linked, except the SUPPORT
# sources, which every program of the folder links.
# One GoogleTest program per test file, each test case a CTest test of its own; ONLY keeps the
# test files of those names. Tests labelled "display" need an X server; the test command starts
# Xvfb for them. The programs need the built game and its content, except in a ThreadSanitizer
# build, which makes only the test movies beside its programs.
function(zan_add_test_folder)
  cmake_parse_arguments(ARG "" "FOLDER" "SUBSYSTEMS;LIBRARIES;LABELS;ONLY;SUPPORT" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${ARG_FOLDER}/*.cpp")
  list(SORT tests)
  if(ARG_FOLDER STREQUAL ".")
    set(prefix entry)
  else()
    string(REPLACE "/" "_" prefix "${ARG_FOLDER}")
  endif()
  foreach(test_source IN LISTS tests)
    get_filename_component(stem "${test_source}" NAME_WE)
    if(ARG_ONLY AND NOT stem IN_LIST ARG_ONLY)
      continue()
    endif()
    set(target test_${prefix}_${stem})
    set_property(GLOBAL APPEND PROPERTY ZAN_TEST_TARGETS ${target})
    # A program on the core, the renderer or the store has their services behind their pointers,
    # as the program does once its start-up wiring has run.
    zan_resolve_subsystems(linked ${ARG_SUBSYSTEMS})
    set(wiring "")
    foreach(wired core renderer social)
      if(wired IN_LIST linked)
        list(APPEND wiring "${PROJECT_SOURCE_DIR}/tests/support/${wired}Wiring.cpp")
      endif()
    endforeach()
    add_executable(${target} "${test_source}" "${PROJECT_SOURCE_DIR}/tests/support/sanitizerDefaults.cpp" ${wiring}
      ${ARG_SUPPORT})
    target_compile_options(${target} PRIVATE ${ZAN_WARNINGS})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    # Where tests find the built program, game.qar and the repository's content sources.
    target_compile_definitions(${target} PRIVATE
      "ZAN_BUILD_DIR=\"${CMAKE_BINARY_DIR}\"" "ZAN_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
    set(needs zan content)
    if(ZAN_TSAN)
      set(needs movie_fixtures)
    endif()
    foreach(needed IN LISTS needs)
      if(TARGET ${needed})
        add_dependencies(${target} ${needed})
      endif()
    endforeach()
    zan_link_subsystems(${target} ${ARG_SUBSYSTEMS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/test-program.sh")
    gtest_discover_tests(${target}
      TEST_PREFIX "${prefix}/${stem}."
      DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "ZAN_HEADLESS=1")
    # The labels are set once the tests are known, by a file CTest reads after the discovered
    # list: handed to the discovery as a property, a list is written out flat and every label
    # after the first turns into a property name.
    set(labels ${prefix} ${ARG_LABELS})
    set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
    file(WRITE "${labels_file}"
      "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
  endforeach()
endfunction()
