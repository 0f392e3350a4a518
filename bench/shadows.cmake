# Silhouette search and shadow-volume drawing (offscreen GL for the drawing).
add_executable(shadows_bench ShadowVolumeBench.cpp)
target_link_libraries(shadows_bench PRIVATE svcore platform benchmark::benchmark)
