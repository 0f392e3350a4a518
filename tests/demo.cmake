# The demonstration: overlay and display lists, composition, shadow frames, controls (real
# start-up on the offscreen driver), and the capture command run as users run it.
sv_add_test(demo_tests
  demo/DemoFixture.cpp
  demo/ProgramState.cpp
  demo/ShadowCheck.cpp
  demo/CompositionTest.cpp
  demo/ShadowFrameTest.cpp
  demo/ControlsTest.cpp
  demo/OverlayTest.cpp
  demo/CaptureTest.cpp
)
target_link_libraries(demo_tests PRIVATE demo PkgConfig::LIBPNG)
target_compile_definitions(demo_tests PRIVATE SV_CAPTURE="$<TARGET_FILE:shadow-capture>")
add_dependencies(demo_tests shadow-capture assets)
