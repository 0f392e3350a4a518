# The generated data files and the system font. The tests read the build's data/ folder and run
# the generator itself for the byte-for-byte comparison.
sv_add_test(assets_tests
  assets/GeneratedAssetsTest.cpp
  assets/SystemFontTest.cpp
)
target_link_libraries(assets_tests PRIVATE svcore)
target_compile_definitions(assets_tests PRIVATE SV_ASSETGEN="$<TARGET_FILE:assetgen>")
add_dependencies(assets_tests assets)
