#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Finds secrets in free text (a LOG, status texts, what a unit or a relay sent) in the forms
// they travel in, and replaces each occurrence with "***": the text itself in UTF-8 and in
// Windows-1251, UTF-16 (either byte order), hexadecimal of either byte form (either case),
// base64 (standard and URL alphabets, with and without padding) and URL (percent) encoding.
//
// A short value (fewer than `token_length` characters, a PIN say) or one of digits only (a
// phone number, a key id) is replaced only where it stands as a token of its own, between
// characters that are no ASCII letters or digits: "1234" inside an IMEI or a serial number is
// no PIN. Other values are replaced wherever they appear.
// A value shorter than `min_length` characters is not searched for at all (it would be found
// everywhere); too_short() names it.
class Secret_scrubber
{
public:
    static constexpr int min_length = 4;
    static constexpr int token_length = 8;

    struct Result {
        QByteArray bytes;
        QMap<QString, int> replaced; // label -> occurrences replaced
    };

    // `label` says what the secret is, never what it holds ("canlog/password").
    void add(const QString &label, const QString &value);
    bool empty() const { return secrets.isEmpty(); }

    Result scrub(const QByteArray &text) const;
    // The labels of the values too short to be searched for.
    QStringList too_short() const { return short_secrets; }

    // The byte forms `value` is searched in, each once, longest first.
    static QList<QByteArray> forms(const QString &value);

private:
    struct Form {
        QByteArray bytes;
        QString label;
        bool token; // only where it stands on its own
    };

    static int replace_all(QByteArray &text, const Form &form);

    QList<Form> secrets; // longest first
    QStringList short_secrets;
};
