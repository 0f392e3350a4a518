# shadow-capture: the demonstration's start-up and frames, headless, written to PNG and PGM.
add_executable(shadow-capture
  capture/Main.cpp
  capture/Options.cpp
  capture/FrameTarget.cpp
  capture/ImageFiles.cpp
)
target_link_libraries(shadow-capture PRIVATE demo PkgConfig::LIBPNG)
add_dependencies(shadow-capture assets)
