// The one rule for a settings stream meant for a unit type (settings files, recipe templates):
// its own type's settings fit, another type's whole settings are that type's, a record the type
// lacks or has at another size is foreign, a record cut short is damage.
#include "device_config.h"
#include "settings_records.h"

#include <QtTest>

#include <memory>

namespace
{

QByteArray settings_of(uint8_t unit_type)
{
    auto record = std::make_unique<Device_config>();
    record->set_unit_capabilities(unit_type);
    return record->build_settings_stream();
}

// A record of `size` zero bytes.
QByteArray record_of(uint16_t id, uint16_t subid, int size)
{
    return settings_records::build({{id, subid, QByteArray(size, '\0')}});
}

// The first `count` records of a stream.
QByteArray first_records(const QByteArray &stream, int count)
{
    return settings_records::build(settings_records::parse(stream)->mid(0, count));
}

} // namespace

class tst_settings_records : public QObject
{
    Q_OBJECT
private slots:
    void fit_for_unit_type_data();
    void fit_for_unit_type();
};

void tst_settings_records::fit_for_unit_type_data()
{
    using V = settings_records::Type_fit::Verdict;
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<int>("file_type");
    QTest::addColumn<int>("foreign");
    const QByteArray own = settings_of(41);
    QTest::newRow("its own settings") << own << 41 << int(V::fits) << 0 << 0;
    QTest::newRow("some of its own settings")
        << first_records(own, 5) << 41 << int(V::fits) << 0 << 0;
    QTest::newRow("another type's settings")
        << settings_of(40) << 41 << int(V::another_type) << 40 << 0;
    QTest::newRow("a setting of another size")
        << own + record_of(3001, 0, 3) << 41 << int(V::foreign_records) << 0 << 1;
    QTest::newRow("a setting the type lacks")
        << first_records(own, 5) + record_of(9999, 0, 4) << 41 << int(V::foreign_records) << 0 << 1;
    QTest::newRow("a record cut short")
        << own.left(own.size() - 1) << 41 << int(V::damaged) << 0 << 0;
}

void tst_settings_records::fit_for_unit_type()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, unit_type);
    QFETCH(int, verdict);
    QFETCH(int, file_type);
    QFETCH(int, foreign);
    const settings_records::Type_fit fit =
        settings_records::fit_for_unit_type(stream, uint8_t(unit_type));
    QCOMPARE(int(fit.verdict), verdict);
    QCOMPARE(int(fit.file_type), file_type);
    QCOMPARE(fit.foreign.count, foreign);
}

QTEST_GUILESS_MAIN(tst_settings_records)
#include "tst_settings_records.moc"
