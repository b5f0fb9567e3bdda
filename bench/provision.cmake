# Many units through one relay stand-in with a slow link: the provisioning run's parallelism.
if(TARGET simulator_control AND TARGET provision)
    add_executable(bench_provision ${CMAKE_CURRENT_LIST_DIR}/bench_provision.cpp)
    target_link_libraries(bench_provision PRIVATE provision simulator_control Qt5::Gui
        project_options)
endif()
