# Bad input: hostile BMP pictures through the texture loader, and the demonstration run with
# each of its data files missing or damaged.
sv_add_test(robustness_tests
  robustness/AllocationProbe.cpp
  robustness/BmpInputTest.cpp
  robustness/DamagedDataTest.cpp
)
target_link_libraries(robustness_tests PRIVATE demo)

# The program after the settings dialog, on the offscreen driver, with a scripted user; each
# damaged-data case runs it as its own process.
add_executable(demo-headless robustness/HeadlessRun.cpp)
target_link_libraries(demo-headless PRIVATE demo)

add_dependencies(robustness_tests demo-headless shadow-capture assets)
target_compile_definitions(robustness_tests PRIVATE
  SV_DATA_DIR="${CMAKE_BINARY_DIR}/data"
  SV_DEMO_HEADLESS="$<TARGET_FILE:demo-headless>"
  SV_CAPTURE="$<TARGET_FILE:shadow-capture>")
