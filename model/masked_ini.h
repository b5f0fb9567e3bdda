#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The program settings file as it may be handed to someone else: every line as it stands
// (comments, order, unknown keys), but the value of a secret key replaced with "***", and the
// password of an address that carries one ("postgresql://user:PASSWORD@host/db", a
// "password=..." option) replaced in any key's value.
//
// Secret keys: link/default_pin, signing/key, the CAN-LOG account (canlog/login,
// canlog/password, canlog/cookie_*), and any key named like a secret (pin, password, secret,
// token, login, user, key, cookie).
namespace masked_ini
{

struct Result {
    QByteArray text;
    QStringList masked_keys; // "section/key", in file order
    // What was hidden, for searching the rest of a bundle: (key, value) pairs, a signing key
    // also word by word.
    QList<QPair<QString, QString>> secrets;
};

Result mask(const QByteArray &ini);
// "section/key" as the program reads it.
bool is_secret_key(const QString &key);

} // namespace masked_ini
