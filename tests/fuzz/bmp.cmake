# BMP loader and the texture size rule (no GL context: only the decoding and the scaling).
target_compile_options(platform PRIVATE -fsanitize=fuzzer-no-link)
sv_add_fuzzer(fuzz_bmp FuzzBmp.cpp ${CMAKE_SOURCE_DIR}/app/Texture.cpp)
target_link_libraries(fuzz_bmp PRIVATE platform)
