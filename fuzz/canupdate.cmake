add_fuzz_target(fuzz_canlog_reply ${CMAKE_CURRENT_LIST_DIR}/fuzz_canlog_reply.cpp canupdate)
