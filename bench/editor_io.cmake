# Settings editor: the security, inputs/outputs, CAN and radio-tag pages of unit type 41.
if(TARGET editor)
    add_executable(bench_editor_io_pages ${CMAKE_CURRENT_LIST_DIR}/bench_editor_io_pages.cpp)
    target_link_libraries(bench_editor_io_pages PRIVATE editor project_options)
endif()
