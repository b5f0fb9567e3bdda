# Application shell: start-up to window shown, and the page-set rebuild for unit type 41.
add_executable(bench_app_startup ${CMAKE_CURRENT_LIST_DIR}/bench_app_startup.cpp)
target_link_libraries(bench_app_startup PRIVATE app project_options)
add_executable(bench_app_rebuild ${CMAKE_CURRENT_LIST_DIR}/bench_app_rebuild.cpp)
target_link_libraries(bench_app_rebuild PRIVATE app editor project_options)
# The settings search: one keystroke to the list of matches, every page of type 41.
add_executable(bench_settings_search ${CMAKE_CURRENT_LIST_DIR}/bench_settings_search.cpp)
target_link_libraries(bench_settings_search PRIVATE app project_options)
