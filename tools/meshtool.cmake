# meshtool: inspects and converts meshes from the command line. Needs only svcore (no window).
add_executable(meshtool
  meshtool/Main.cpp
  meshtool/InfoCommand.cpp
  meshtool/AseCommands.cpp
)
target_link_libraries(meshtool PRIVATE svcore)
