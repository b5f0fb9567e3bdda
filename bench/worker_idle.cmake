# The worker thread's CPU while it has nothing to do, not connected and connected to the stand-in.
if(TARGET simulator_control)
    add_executable(bench_worker_idle ${CMAKE_CURRENT_LIST_DIR}/bench_worker_idle.cpp)
    target_link_libraries(bench_worker_idle PRIVATE bench_worker_support link simulator_control
        project_options)
endif()
