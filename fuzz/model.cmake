add_fuzz_target(fuzz_settings_stream ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings_stream.cpp model)
add_fuzz_target(fuzz_settings_image ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings_image.cpp link)
