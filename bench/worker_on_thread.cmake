# What the benchmarks of the link worker share: the worker on its own thread, awaited events.
add_library(bench_worker_support STATIC ${CMAKE_CURRENT_LIST_DIR}/worker_on_thread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/worker_on_thread.h ${CMAKE_CURRENT_LIST_DIR}/thread_cpu_time.h
    ${CMAKE_CURRENT_LIST_DIR}/bench_output.h)
target_include_directories(bench_worker_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bench_worker_support PUBLIC link PRIVATE project_options)
