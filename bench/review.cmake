# Review before you write: comparing two type-41 settings images and building the comparison
# view's model.
if(TARGET app)
    add_executable(bench_settings_diff ${CMAKE_CURRENT_LIST_DIR}/bench_settings_diff.cpp)
    target_link_libraries(bench_settings_diff PRIVATE app project_options)
    target_include_directories(bench_settings_diff PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
endif()
