#pragma once

#include "program_settings.h"

#include <QByteArray>
#include <QVector>

class Device_config;
struct Rejected_record;

// The signed settings image: an 8-byte signature tag over everything after it, the 16-byte
// header "SETTINGS" + eight zero bytes, then the settings record stream. The settings upload
// sends it and settings files hold it byte for byte.
namespace settings_image {

constexpr int tag_size = 8;
constexpr int header_size = 16;
constexpr int stream_offset = tag_size + header_size;

// Signs `body` (header + content): returns the tag followed by the body.
QByteArray sign(const QByteArray &body, const Signing_key &key);
// The 16-byte header: the name, zero-padded.
QByteArray header(const char *name);

QByteArray build(Device_config &record, const Signing_key &key);
// Applies the records after the first 24 bytes, which are not examined.
QVector<Rejected_record> apply(Device_config &record, const QByteArray &image);

} // namespace settings_image
