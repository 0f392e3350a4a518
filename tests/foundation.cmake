# Platform layer, GL window, main loop and frame timing: real SDL (offscreen driver) and Mesa.
sv_add_test(foundation_tests
  foundation/PlatformTest.cpp
  foundation/GLWindowTest.cpp
  foundation/FrameTimingTest.cpp
  foundation/StartupTest.cpp
)
target_link_libraries(foundation_tests PRIVATE demo)

# The desktop path on a real X server: each script starts its own Xvfb.
find_package(X11 REQUIRED)
add_executable(wm-close e2e/WmClose.cpp)
target_link_libraries(wm-close PRIVATE X11::X11)
foreach(ending escape close)
  add_test(NAME e2e_window_${ending}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window.sh ${ending} $<TARGET_FILE:shadow-volumes>
            $<TARGET_FILE:wm-close>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_window_${ending} PROPERTIES TIMEOUT 60)
endforeach()
