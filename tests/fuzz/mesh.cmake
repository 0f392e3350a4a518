# Mesh file reader. svcore is built with coverage instrumentation in the fuzz tree so that the
# fuzzer is guided by the reader's own branches.
target_compile_options(svcore PRIVATE -fsanitize=fuzzer-no-link)
sv_add_fuzzer(fuzz_mesh_load FuzzMeshLoad.cpp)
target_link_libraries(fuzz_mesh_load PRIVATE svcore)
