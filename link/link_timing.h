#pragma once

// Bounded waits of the device link, in milliseconds. The product uses these defaults; tests
// shrink them so that a missing reply costs milliseconds, not seconds.
struct Link_timing {
    int reply_ms = 10000;          // reply to a PIN, request or upload chunk
    int download_reply_ms = 15000; // reply carrying a download chunk
    int relay_connect_ms = 1000;   // connecting to a relay server given by the user
    int relay_write_ms = 5000;     // connecting before a relay write, and the write itself
    int relay_data_ms = 10000;     // each wait for relay data (device list, connect result)
    int relay_max_waits = 60000;   // waits for one device list or connect result
    int relay_answer_ms = 30000;   // the whole device list or connect result, however it drips in
    int close_notice_ms = 5000;    // writing the link-closed notice
    int idle_pass_ms = 1000;       // the worker's next pass when no request wakes it earlier
};
