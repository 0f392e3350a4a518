# ASE import against Assimp on the same generated files; Assimp is linked here and in the tests
# only, never into the program.
pkg_check_modules(ASSIMP_BENCH REQUIRED IMPORTED_TARGET assimp)
add_executable(ase_bench AseBench.cpp ${CMAKE_SOURCE_DIR}/tests/ase/AseGenerator.cpp)
target_link_libraries(ase_bench PRIVATE svcore benchmark::benchmark PkgConfig::ASSIMP_BENCH)
