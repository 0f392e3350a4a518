# ASE mesh and scene import (svcore carries the fuzzer's coverage instrumentation, see mesh.cmake).
sv_add_fuzzer(fuzz_ase_mesh FuzzAseMesh.cpp)
target_link_libraries(fuzz_ase_mesh PRIVATE svcore)
sv_add_fuzzer(fuzz_ase_scene FuzzAseScene.cpp)
target_link_libraries(fuzz_ase_scene PRIVATE svcore)
