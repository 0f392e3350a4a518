# Frames per second of the empty loop (clear and swap) on the offscreen driver.
add_executable(bench_empty_loop EmptyLoop.cpp)
target_link_libraries(bench_empty_loop PRIVATE demo benchmark::benchmark)
