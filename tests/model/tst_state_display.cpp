// The state pages' rows name parameters the state catalogue holds (the built-in outputs beyond
// it aside), for every unit type, and a value shows as the catalogue types it.
#include "state_catalogue.h"
#include "state_display.h"
#include "unit_capabilities.h"

#include <QtTest>

class tst_state_display : public QObject
{
    Q_OBJECT

private slots:
    void rows_show_catalogue_parameters();
};

void tst_state_display::rows_show_catalogue_parameters()
{
    const State_page pages[] = {State_page::system, State_page::navigation, State_page::inputs,
                                State_page::network, State_page::extension};
    for (int type = 0; type <= 255; ++type) {
        Unit_capabilities caps;
        if (!Unit_capabilities::for_unit_type(uint8_t(type), caps))
            continue;
        for (const State_page page : pages)
            for (const State_line &line : state_display::lines(caps, page)) {
                const int index = catalogue_index_of(line.param_id);
                const bool unlisted_output =
                    line.param_id > live_param::digital_output_base + 2 &&
                    line.param_id <= live_param::digital_output_base + 19;
                QVERIFY2(index >= 0 || unlisted_output,
                         qPrintable(QStringLiteral("type %1: %2 (%3)")
                                        .arg(type)
                                        .arg(line.param_id)
                                        .arg(line.name())));
                if (index >= 0) {
                    QCOMPARE(line.type(), uint8_t(catalogue_entry(index).type));
                    QCOMPARE(line.size(), uint16_t(catalogue_entry(index).size));
                }
            }
    }
}

QTEST_MAIN(tst_state_display)
#include "tst_state_display.moc"
