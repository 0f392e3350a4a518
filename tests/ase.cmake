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
