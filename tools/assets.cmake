# assetgen writes the demonstration's data files; they are rebuilt whenever the generator changes
# and land in <build>/data, the program's working directory being the build directory.
add_executable(assetgen
  assetgen/Main.cpp
  assetgen/Shell.cpp
  assetgen/Fighter.cpp
  assetgen/Ground.cpp
  assetgen/Grass.cpp
  assetgen/Splash.cpp
)
target_link_libraries(assetgen PRIVATE svcore platform)

set(SV_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(SV_DATA_FILES
  ${SV_DATA_DIR}/grass.bmp
  ${SV_DATA_DIR}/intro.bmp
  ${SV_DATA_DIR}/ground.sos
  ${SV_DATA_DIR}/fighter.sos
)
add_custom_command(
  OUTPUT ${SV_DATA_FILES}
  COMMAND assetgen ${SV_DATA_DIR}
  DEPENDS assetgen
  COMMENT "Generating the demonstration's data files"
  VERBATIM)
add_custom_target(assets ALL DEPENDS ${SV_DATA_FILES})
