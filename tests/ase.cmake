# ASE import. Assimp is an independent reader to check ours against; only tests link it.
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
sv_add_test(ase_tests
  ase/AseGenerator.cpp
  ase/AseTextTest.cpp
  ase/AseMeshTest.cpp
  ase/AseSceneTest.cpp
  ase/AseCrossCheckTest.cpp
)
target_link_libraries(ase_tests PRIVATE svcore PkgConfig::ASSIMP)

# The fuzz targets' seed corpora, every prefix of each seed included, replayed in every build
# (and under the sanitizers); the coverage-guided runs themselves are scripts/fuzz.sh.
foreach(target fuzz_ase_mesh fuzz_ase_scene)
  if(target STREQUAL fuzz_ase_mesh)
    set(source FuzzAseMesh.cpp)
  else()
    set(source FuzzAseScene.cpp)
  endif()
  add_executable(${target}_replay fuzz/${source} mesh/FuzzReplayMain.cpp)
  target_link_libraries(${target}_replay PRIVATE svcore)
  add_test(NAME ${target}_corpus
    COMMAND ${target}_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target})
endforeach()
