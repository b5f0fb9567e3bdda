add_fuzz_target(fuzz_app_settings_cfg ${CMAKE_CURRENT_LIST_DIR}/fuzz_app_settings_cfg.cpp app)
