# The CAN-LOG reply reader on a firmware file of the largest size one upload carries.
if(NOT benchmark_FOUND)
    return()
endif()
add_executable(bench_canlog_reader bench_canlog_reader.cpp)
target_link_libraries(bench_canlog_reader PRIVATE canupdate benchmark::benchmark project_options)
