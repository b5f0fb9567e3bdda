# The worker's exchanges per second against a bare loop, through the relay stand-in.
if(TARGET simulator_control)
    add_executable(bench_link_transfer ${CMAKE_CURRENT_LIST_DIR}/bench_link_transfer.cpp)
    target_link_libraries(bench_link_transfer PRIVATE bench_worker_support link simulator_control
        project_options)
endif()
