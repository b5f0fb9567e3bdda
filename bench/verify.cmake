# A settings write and its read-back, through configurator-cli against the relay stand-in.
if(TARGET simulator_control AND TARGET configurator-cli)
    add_executable(bench_verify_after_write ${CMAKE_CURRENT_LIST_DIR}/bench_verify_after_write.cpp)
    target_link_libraries(bench_verify_after_write PRIVATE simulator_control Qt5::Core
        project_options)
    add_dependencies(bench_verify_after_write configurator-cli)
    target_compile_definitions(bench_verify_after_write PRIVATE
        CLI_PROGRAM="$<TARGET_FILE:configurator-cli>")
endif()
