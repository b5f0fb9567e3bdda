// The settings schema: every field it gives a unit type lies inside a setting the registry gives
// that type, its rules name capability fields of the per-type table, every text it shows has its
// English, the secrets are the ones a support bundle must mask, and the catalogue made from it
// is the one the settings pages showed when tests/data/settings_catalogue.tsv was taken.
#include "device_config.h"
#include "settings_catalogue.h"
#include "settings_schema.h"
#include "translated_text.h"
#include "unit_capabilities.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace
{

QStringList field_lines(const QByteArray &data)
{
    QStringList lines;
    for (const QByteArray &line : data.split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            lines << QString::fromUtf8(line);
    return lines;
}

bool is_capability_field(uint8_t Unit_capabilities::*field)
{
    size_t count = 0;
    const Unit_capabilities::Named_field *named = Unit_capabilities::named_fields(count);
    for (size_t i = 0; i < count; ++i)
        if (named[i].field == field)
            return true;
    return false;
}

} // namespace

class tst_settings_schema : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_is_the_one_the_pages_showed();
    void fields_lie_inside_the_registry_settings();
    void rules_name_capability_fields();
    void every_text_has_its_english();
    void secrets_are_the_fields_to_mask();
};

void tst_settings_schema::catalogue_is_the_one_the_pages_showed()
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/settings_catalogue.tsv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList kept = field_lines(file.readAll());
    const QByteArray data = Settings_catalogue::embedded().serialize();
    const QStringList now = field_lines(data);
    if (now == kept)
        return;
    // The catalogue as it is now, beside the tests' build, to compare by eye.
    QDir().mkpath(QStringLiteral(TEST_BINARY_DIR "/kept-now"));
    QFile out(QStringLiteral(TEST_BINARY_DIR "/kept-now/settings_catalogue.tsv"));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(data);
    int line = 0;
    while (line < now.size() && line < kept.size() && now[line] == kept[line])
        ++line;
    QFAIL(qPrintable(
        QStringLiteral("field %1 differs:\n  schema: %2\n  kept:   %3\n(all of it in %4)")
            .arg(line + 1)
            .arg(now.value(line), kept.value(line), out.fileName())));
}

void tst_settings_schema::fields_lie_inside_the_registry_settings()
{
    for (const uint8_t type : Unit_capabilities::known_types()) {
        Device_config record;
        record.set_unit_capabilities(type);
        for (const Schema_field &f : settings_schema::fields(record.caps())) {
            const Setting_ref setting = record.find_setting(f.id, f.subid);
            QVERIFY2(setting.size >= f.offset() + f.size(),
                     qPrintable(QStringLiteral("type %1: %2/%3+%4 (%5 bytes) in a setting of %6")
                                    .arg(type)
                                    .arg(f.id)
                                    .arg(f.subid)
                                    .arg(f.offset())
                                    .arg(f.size())
                                    .arg(setting.size)));
            QVERIFY(f.storage(record) == setting.storage + f.offset());
        }
    }
}

void tst_settings_schema::rules_name_capability_fields()
{
    for (const Setting_row *row = settings_schema::rows_begin(); row != settings_schema::rows_end();
         ++row) {
        const QString where = QStringLiteral("row %1+%2").arg(row->id).arg(row->offset);
        QVERIFY2(row->when.test == Capability_rule::Test::always ||
                     is_capability_field(row->when.field),
                 qPrintable(where));
        QVERIFY2((row->repeat != Repeat::by_subid && row->repeat != Repeat::by_id) ||
                     is_capability_field(row->count),
                 qPrintable(where));
        QVERIFY2(!row->max_count || is_capability_field(row->max_count), qPrintable(where));
    }
}

void tst_settings_schema::every_text_has_its_english()
{
    // A text in the wrong context falls back to Russian silently; every Russian text has words
    // of its own in English.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    const auto english = [](const char *context, const char *text) {
        return translated_text(context, text, 1);
    };
    for (const Setting_row *row = settings_schema::rows_begin(); row != settings_schema::rows_end();
         ++row) {
        QStringList texts{english(row->context, row->label), english(row->context, row->name),
                          english(row->context, row->tooltip),
                          settings_schema::page_title(row->page, 1),
                          settings_schema::section_title(row->section, 1, 1)};
        for (uint8_t i = 0; row->items && i < row->items->count; ++i)
            texts << english(row->context, row->items->entries[i]);
        for (const QString &text : texts)
            QVERIFY2(!text.contains(cyrillic),
                     qPrintable(
                         QStringLiteral("row %1+%2: %3").arg(row->id).arg(row->offset).arg(text)));
    }
}

void tst_settings_schema::secrets_are_the_fields_to_mask()
{
    // The unit's PIN, each server's PIN, SIM user names and passwords, authorised phones and
    // 1-Wire keys: nothing else, and all of each field.
    // Phone numbers and key ids keep their last two characters, so their owner tells them apart.
    QVector<std::tuple<int, int, int, bool>> secrets;
    for (const Secret_field &f : settings_schema::secret_fields())
        secrets.append({f.id, f.offset, f.size, f.mask == Secret_mask::last_two_kept});
    std::sort(secrets.begin(), secrets.end());
    const QVector<std::tuple<int, int, int, bool>> expected = {
        {3002, 30, 15, false}, {3002, 46, 15, false}, {3007, 0, 4, false},
        {3251, 0, 4, false},   {3253, 0, 12, true},   {3254, 0, 8, true}};
    QCOMPARE(secrets, expected);
}

QTEST_MAIN(tst_settings_schema)
#include "tst_settings_schema.moc"
