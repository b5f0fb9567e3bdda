add_fuzz_target(fuzz_link_relay_receive ${CMAKE_CURRENT_LIST_DIR}/fuzz_link_relay_receive.cpp link)
add_fuzz_target(fuzz_link_reply_checks ${CMAKE_CURRENT_LIST_DIR}/fuzz_link_reply_checks.cpp link)
add_fuzz_target(fuzz_settings_text ${CMAKE_CURRENT_LIST_DIR}/fuzz_settings_text.cpp link)
