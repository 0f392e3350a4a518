# ASE import. Assimp is an independent reader to check ours against; only tests link it.
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
sv_add_test(ase_tests
  ase/AseGenerator.cpp
  ase/AseTextTest.cpp
  ase/AseMeshTest.cpp
  ase/AseSceneTest.cpp
  ase/AseCrossCheckTest.cpp
  ase/AseMeshtoolTest.cpp
)
target_link_libraries(ase_tests PRIVATE svcore PkgConfig::ASSIMP)
# meshtool is run as a user would run it, from the build's bin folder.
add_dependencies(ase_tests meshtool)
target_compile_definitions(ase_tests PRIVATE SV_MESHTOOL="$<TARGET_FILE:meshtool>")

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
