#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>

#include <cstring>

// A state page's row and the stand-in's own value of the same parameter, read so that the two
// can be compared: the window tests and benchmarks over the relay check the one against the
// other.

// The value column of the row captioned `name` below `parent`; invalid when there is none.
inline QModelIndex value_of(const QAbstractItemModel *model, const QString &name,
                            const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row)
        if (model->index(row, 0, parent).data().toString() == name)
            return model->index(row, 1, parent);
    return {};
}

// A text parameter from the stand-in's hex answer, up to its first NUL.
inline QString text_value(const QString &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return QString::fromLatin1(bytes.constData(),
                               int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

// A float parameter from the stand-in's hex answer; 0 when it is not four bytes.
inline float float_value(const QString &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    float value = 0;
    if (bytes.size() == int(sizeof value))
        std::memcpy(&value, bytes.constData(), sizeof value);
    return value;
}
