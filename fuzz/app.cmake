# The settings.cfg reader needs nothing else of the window: built with the target itself, the
# fuzz build compiles no window code.
add_fuzz_target(fuzz_app_settings_cfg ${CMAKE_CURRENT_LIST_DIR}/fuzz_app_settings_cfg.cpp
    Qt5::Core)
target_sources(fuzz_app_settings_cfg PRIVATE ${PROJECT_SOURCE_DIR}/app/server_address_file.cpp)
target_include_directories(fuzz_app_settings_cfg PRIVATE ${PROJECT_SOURCE_DIR}/app)
