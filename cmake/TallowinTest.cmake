# tallowin_add_test(name SOURCES ... LIBS ... [WIDGETS])
# One GoogleTest executable registered with CTest; WIDGETS runs it on the offscreen platform
# and leaves out gtest_main: widget tests bring their own main, which creates the application.
find_package(GTest REQUIRED)
include(GoogleTest)

function(tallowin_add_test name)
  cmake_parse_arguments(T "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  if(NOT T_WIDGETS)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    TALLOWIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  set(env "")
  if(T_WIDGETS)
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  # A test that hangs (a modal window nobody closes, a loop that never ends) fails after a
  # minute instead of holding up the run; the slowest test takes a few seconds under ASan.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 60)
endfunction()
