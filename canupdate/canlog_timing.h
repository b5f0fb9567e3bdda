#pragma once

// Bounds of the CAN-LOG exchange. The product uses the defaults; tests shorten them.
struct Canlog_timing {
    int connect_ms = 5000; // connecting
    int write_ms = 5000;   // each request leaving the socket
    int read_ms = 3000;    // each wait for more reply bytes
    // The whole exchange, connection to last byte: a service that drips one byte inside every
    // read wait still ends here.
    int overall_ms = 120000;
};
