# The demonstration's frame times, start-up and silhouette search (Google Benchmark), and
# demo-fps, the frame-rate program compare-peer.sh runs beside the peer engine under Xvfb.
add_executable(demo_bench DemoBench.cpp ${CMAKE_SOURCE_DIR}/tests/demo/ProgramState.cpp)
target_link_libraries(demo_bench PRIVATE demo benchmark::benchmark)
add_dependencies(demo_bench assets)

add_executable(demo-fps FrameRate.cpp)
target_link_libraries(demo-fps PRIVATE demo)
add_dependencies(demo-fps assets)
