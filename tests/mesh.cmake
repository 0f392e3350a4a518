# Scene objects, camera, textures, the mesh library and the box generator; meshtool's info.
sv_add_test(mesh_tests
  mesh/CameraTest.cpp
  mesh/MeshModelTest.cpp
  mesh/TopologyTest.cpp
  mesh/MeshFileTest.cpp
  mesh/DrawingTest.cpp
  mesh/TextureTest.cpp
  mesh/MeshtoolTest.cpp
)
target_link_libraries(mesh_tests PRIVATE demo svcore)
# meshtool is run as a user would run it, from the build's bin folder.
add_dependencies(mesh_tests meshtool)
target_compile_definitions(mesh_tests PRIVATE SV_MESHTOOL="$<TARGET_FILE:meshtool>")

# The fuzz targets' seed corpora (and every prefix of each seed), replayed in every build; the
# coverage-guided runs themselves are scripts/fuzz.sh.
add_executable(fuzz_mesh_load_replay fuzz/FuzzMeshLoad.cpp mesh/FuzzReplayMain.cpp)
target_link_libraries(fuzz_mesh_load_replay PRIVATE svcore)
add_test(NAME fuzz_mesh_load_corpus
  COMMAND fuzz_mesh_load_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/fuzz_mesh_load)
add_executable(fuzz_bmp_replay fuzz/FuzzBmp.cpp ${CMAKE_SOURCE_DIR}/app/Texture.cpp
  mesh/FuzzReplayMain.cpp)
target_link_libraries(fuzz_bmp_replay PRIVATE platform)
add_test(NAME fuzz_bmp_corpus
  COMMAND fuzz_bmp_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/fuzz_bmp)
