# Fleet campaigns: exchanges per unit counted at the stand-in; the store taking jobs for eight
# workers on PostgreSQL; 500 sleeping units with four worker processes.
if(TARGET simulator_control AND TARGET provision)
    add_executable(bench_fleet_exchanges ${CMAKE_CURRENT_LIST_DIR}/bench_fleet_exchanges.cpp)
    target_link_libraries(bench_fleet_exchanges PRIVATE provision simulator_control Qt5::Test
        project_options)
endif()
if(TARGET provision)
    add_executable(bench_fleet_store ${CMAKE_CURRENT_LIST_DIR}/bench_fleet_store.cpp)
    target_include_directories(bench_fleet_store PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(bench_fleet_store PRIVATE provision Qt5::Sql project_options)
endif()
if(TARGET simulator_control AND TARGET provision AND TARGET configurator-cli)
    add_executable(bench_fleet_sleeping ${CMAKE_CURRENT_LIST_DIR}/bench_fleet_sleeping.cpp)
    target_include_directories(bench_fleet_sleeping PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(bench_fleet_sleeping PRIVATE provision simulator_control Qt5::Sql
        Qt5::Test project_options)
    target_compile_definitions(bench_fleet_sleeping PRIVATE
        CLI_PROGRAM="$<TARGET_FILE:configurator-cli>")
    add_dependencies(bench_fleet_sleeping configurator-cli)
endif()
