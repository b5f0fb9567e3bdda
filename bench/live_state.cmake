# The window watching a unit through the relay stand-in: CPU per thread, values under delay.
add_executable(bench_app_live_state ${CMAKE_CURRENT_LIST_DIR}/bench_app_live_state.cpp)
target_link_libraries(bench_app_live_state PRIVATE app app_test_support simulator_control project_options)
target_compile_definitions(bench_app_live_state PRIVATE
    CONFIGURATOR_EXAMPLE_SETTINGS="${PROJECT_SOURCE_DIR}/configurator.example.ini")
