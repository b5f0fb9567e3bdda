#include "device_config.h"
#include "settings_pattern.h"
#include "settings_image.h"
#include "tea_mac.h"

#include <QtTest>

namespace
{

const Signing_key demo_key = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};


} // namespace

class tst_settings_image : public QObject
{
    Q_OBJECT

private slots:
    void image_is_tag_header_and_stream();
    void round_trip_restores_every_setting();
    void first_24_bytes_are_not_examined();
    void header_only_image_applies_nothing();
};

void tst_settings_image::image_is_tag_header_and_stream()
{
    Device_config record;
    record.set_unit_capabilities(41);
    fill_settings_pattern(record, 3);
    const QByteArray image = settings_image::build(record, demo_key);
    const QByteArray stream = record.build_settings_stream();

    QCOMPARE(image.size(), 24 + stream.size());
    QCOMPARE(image.mid(8, 16), QByteArray("SETTINGS") + QByteArray(8, '\0'));
    QCOMPARE(image.mid(24), stream);

    mac_context ctx;
    mac_init(ctx, demo_key.data());
    const QByteArray body = image.mid(8);
    for (int done = 0; done < body.size(); done += 1000)
        mac_absorb(ctx, reinterpret_cast<const uint8_t *>(body.constData()) + done,
                   uint16_t(qMin(1000, body.size() - done)));
    mac_finish(ctx);
    uint8_t tag[8];
    mac_tag(ctx, tag);
    QCOMPARE(image.left(8), QByteArray(reinterpret_cast<const char *>(tag), 8));
}

void tst_settings_image::round_trip_restores_every_setting()
{
    Device_config source;
    source.set_unit_capabilities(36);
    fill_settings_pattern(source, 0x40);
    Device_config target;
    target.set_unit_capabilities(36);

    const auto rejected = settings_image::apply(target, settings_image::build(source, demo_key));
    QVERIFY(rejected.isEmpty());
    QCOMPARE(target.build_settings_stream(), source.build_settings_stream());
}

void tst_settings_image::first_24_bytes_are_not_examined()
{
    Device_config source;
    source.set_unit_capabilities(45);
    fill_settings_pattern(source, 9);
    QByteArray image = settings_image::build(source, demo_key);
    image.replace(0, 24, QByteArray(24, '\xA5'));

    Device_config target;
    target.set_unit_capabilities(45);
    QVERIFY(settings_image::apply(target, image).isEmpty());
    QCOMPARE(target.build_settings_stream(), source.build_settings_stream());
}

void tst_settings_image::header_only_image_applies_nothing()
{
    Device_config record;
    record.set_unit_capabilities(41);
    const QByteArray before = record.build_settings_stream();
    const QByteArray header_only =
        settings_image::sign(settings_image::header("SETTINGS"), demo_key);
    QCOMPARE(header_only.size(), 24);
    QVERIFY(settings_image::apply(record, header_only).isEmpty());
    QCOMPARE(record.build_settings_stream(), before);
}

QTEST_APPLESS_MAIN(tst_settings_image)
#include "tst_settings_image.moc"
