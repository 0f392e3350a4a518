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
