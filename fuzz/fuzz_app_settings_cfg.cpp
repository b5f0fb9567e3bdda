// "settings.cfg" lies in the working directory and may hold anything: reading it must stay
// within the file and within the address bound, and what it reads must write back the same.
#include "server_address_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const server_address_file::Contents read = server_address_file::parse(bytes);
    if (read.address.size() > server_address_file::max_address_length)
        std::abort();
    const server_address_file::Contents again =
        server_address_file::parse(server_address_file::serialize(read.address, read.port));
    if (again.address != read.address || again.port != read.port)
        std::abort();
    return 0;
}
