/*
 * Keeps the codec pointer in a function-local static, whose initialisation is thread-safe.
 */
#include "cp1251_codec.h"

#include <QTextCodec>

QTextCodec *cp1251_codec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1251");
    return codec;
}
