#pragma once

class QTextCodec;

// The unit's code page for every text it stores or sends (Windows-1251). Looked up once: Qt
// finds codecs by name under a lock, which is not free on paths that run per field.
QTextCodec *cp1251_codec();
