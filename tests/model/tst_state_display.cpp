// The state pages' rows show parameters of the state catalogue as the catalogue types them, for
// every unit type. The rows the catalogue lacks are known: the built-in outputs beyond its two
// (switched by writing them) and type 41's pulse and frequency inputs 3 and 4, which the unit
// has but the catalogue does not list, so they read "---".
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
    QMap<int, QList<int>> unlisted; // by unit type
    for (const uint8_t type : Unit_capabilities::known_types()) {
        Unit_capabilities caps;
        Unit_capabilities::for_unit_type(type, caps);
        for (const State_page page : pages)
            for (const State_line &line : state_display::lines(caps, page)) {
                const int index = catalogue_index_of(line.param_id);
                const bool output_beyond = line.param_id > live_param::digital_output_base + 2 &&
                                           line.param_id <= live_param::digital_output_base + 19;
                if (index < 0 && !output_beyond)
                    unlisted[int(type)] << line.param_id;
                if (index < 0)
                    continue;
                QCOMPARE(line.type(), uint8_t(catalogue_entry(index).type));
                QCOMPARE(line.size(), uint16_t(catalogue_entry(index).size));
            }
    }
    QCOMPARE(unlisted, (QMap<int, QList<int>>{{41, {1083, 1084, 1103, 1104}}}));
}

QTEST_MAIN(tst_state_display)
#include "tst_state_display.moc"
