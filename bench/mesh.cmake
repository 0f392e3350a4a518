# Edge matching against the pairwise scan it replaces, and reading mesh files.
add_executable(mesh_bench MeshBench.cpp)
target_link_libraries(mesh_bench PRIVATE svcore benchmark::benchmark)
