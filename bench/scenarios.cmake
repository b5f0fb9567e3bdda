# The scenario page of a type-41 unit: built alone, and with one sensor list per list.
if(TARGET editor)
    add_executable(bench_scenario_page ${CMAKE_CURRENT_LIST_DIR}/bench_scenario_page.cpp)
    target_link_libraries(bench_scenario_page PRIVATE editor project_options)
endif()
