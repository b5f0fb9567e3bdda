# The production view with eight slots running: the GUI thread's processor time.
add_executable(bench_production_view ${CMAKE_CURRENT_LIST_DIR}/bench_production_view.cpp)
target_link_libraries(bench_production_view PRIVATE app app_test_support simulator_control
    project_options)
target_compile_definitions(bench_production_view PRIVATE
    CONFIGURATOR_EXAMPLE_SETTINGS="${PROJECT_SOURCE_DIR}/configurator.example.ini")
