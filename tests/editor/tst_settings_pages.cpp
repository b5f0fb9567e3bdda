// The track, power-saving, geozone, connection and transmission pages: which rows each unit
// type gets, and the page-level rules of their widgets.
#include "check_edit_widget.h"
#include "combo_widget.h"
#include "connection_page.h"
#include "device_config.h"
#include "geozone_page.h"
#include "line_edit_widget.h"
#include "power_saving_page.h"
#include "serversettingswidget.h"
#include "settings_views.h"
#include "track_page.h"
#include "translationsettingswidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTextCodec>
#include <QTreeView>
#include <QtTest>

#include <cstring>
#include <memory>

namespace
{

// A page set of its own: the pages, their container and model holder, the refresh signal.
struct Page_set {
    // The context holds bare pointers to the members below, so it is valid only while this object
    // lives. Views that a test fills from it are declared after the page set and so go first.
    explicit Page_set(uint8_t unit_type, int language = 0)
    {
        record.set_unit_capabilities(unit_type);
        ctx = {&record, &container, &holder, &views, language};
    }
    // Views take their cells' widgets over: search every widget, as a screen reader would.
    template <typename W> W *find(const QString &accessible_name) const
    {
        // The search covers the whole application, not just this page set, so a name must be
        // unique among the live widgets. Each test keeps its pages local, which removes them
        // before the next data row runs.
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *found = qobject_cast<W *>(widget);
                found && found->accessibleName() == accessible_name)
                return found;
        return nullptr;
    }
    // Points into the record's own storage: a test can plant bytes before a page is built and
    // later read through the same pointer what the widgets wrote.
    uint8_t *field(uint16_t id, uint16_t subid = 0)
    {
        return record.find_setting(id, subid).storage;
    }

    // Members are destroyed in reverse order, so the record, declared first, outlives the widgets
    // left in the container.
    Device_config record;
    QWidget container;
    QObject holder;
    Settings_views views;
    Settings_page_context ctx{};
};

QStringList captions_in(QWidget *panel)
{
    QStringList captions;
    for (QLabel *label : panel->findChildren<QLabel *>())
        captions << label->text();
    return captions;
}

// For pages that put all their rows into one widget, set on the view's first cell.
QWidget *panel_of(QTreeView &view)
{
    return view.indexWidget(view.model()->index(0, 0));
}

// Language 0 names are Windows-1251 bytes and must be decoded before they are compared with widget
// texts.
QString russian_name(uint16_t param_id)
{
    return QTextCodec::codecForName("Windows-1251")->toUnicode(find_param(param_id, 0).name);
}

} // namespace

class tst_settings_pages : public QObject
{
    Q_OBJECT

private slots:
    void composition_per_unit_type_data();
    void composition_per_unit_type();
    void geozone_cells();
    void server_use_pin_switch();
    void server_protocol_and_terminal_id();
    void transmission_table_in_english();
    void transmission_headings_stay_over_their_columns();
};

// The unit types with seven power rows, 37 and 40, are also the ones without CAN rows: the row
// they lack is waking on CAN activity.
void tst_settings_pages::composition_per_unit_type_data()
{
    QTest::addColumn<int>("unit_type");
    QTest::addColumn<int>("power_rows");
    QTest::addColumn<int>("sims");
    QTest::addColumn<bool>("can_rows");
    QTest::addColumn<bool>("fuel_rows");
    QTest::addColumn<bool>("temp_sensor_rows");

    QTest::newRow("36") << 36 << 8 << 1 << true << true << true;
    QTest::newRow("37") << 37 << 7 << 1 << false << true << true;
    QTest::newRow("39") << 39 << 8 << 2 << true << true << true;
    QTest::newRow("40") << 40 << 7 << 1 << false << false << false;
    QTest::newRow("41") << 41 << 8 << 2 << true << true << true;
    QTest::newRow("45") << 45 << 8 << 2 << true << true << false;
}

void tst_settings_pages::composition_per_unit_type()
{
    QFETCH(int, unit_type);
    QFETCH(int, power_rows);
    QFETCH(int, sims);
    QFETCH(bool, can_rows);
    QFETCH(bool, fuel_rows);
    QFETCH(bool, temp_sensor_rows);
    Page_set pages{uint8_t(unit_type)};
    // Neither 0 nor 1, so a check box writing its state to this byte would show up in the
    // comparison below.
    const uint8_t inertial = 7;
    *pages.field(3103) = inertial;

    // Track: eight rows; no unit type has inertial navigation, and its setting stays untouched.
    QTreeView track;
    build_track_page(pages.ctx, &track);
    QCOMPARE(panel_of(track)->findChildren<check_edit_widget *>().size(), 8);
    QVERIFY(!captions_in(panel_of(track)).contains("Использовать инерциальную навигацию"));
    QCOMPARE(*pages.field(3103), inertial);
    QVERIFY(track.isHeaderHidden());

    QTreeView power;
    build_power_saving_page(pages.ctx, &power);
    QCOMPARE(panel_of(power)->findChildren<check_edit_widget *>().size(), power_rows);
    QCOMPARE(captions_in(panel_of(power)).contains("Просыпаться по активности на CAN-шине"),
             power_rows == 8);

    QTreeView geozones;
    build_geozone_page(pages.ctx, &geozones);
    // Zone n sits in row n, which leaves row 0 for something other than a zone: 50 zones give 51
    // rows.
    QCOMPARE(geozones.model()->rowCount(), 51);
    QCOMPARE(geozones.model()->index(50, 0).data().toString(), QStringLiteral("Геозона 50:"));

    QTreeView connection;
    QScrollArea transmission;
    build_connection_pages(pages.ctx, &connection, &transmission);
    const QAbstractItemModel *model = connection.model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->rowCount(model->index(0, 0)), 4);
    QCOMPARE(model->rowCount(model->index(1, 0)), sims);
    QVERIFY(pages.find<QWidget>("Настройки SIM-карты 1"));
    QCOMPARE(pages.find<QWidget>("Настройки SIM-карты 2") != nullptr, sims == 2);

    auto *table = qobject_cast<TranslationSettingsWidget *>(transmission.widget());
    // The table comes without its rows, and this test never shows the area. Without the explicit
    // build_rows() the searches below would find no parameter rows.
    QVERIFY(table && !table->rows_built());
    table->build_rows();
    const auto row_of = [table](const char *name) {
        for (QLabel *label : table->findChildren<QLabel *>())
            if (label->text() == QString::fromUtf8(name))
                return true;
        return false;
    };
    QCOMPARE(row_of("<b>Датчики CAN-шины</b>"), true); // a caption stays without rows
    QVERIFY(!row_of("Широта:") && !row_of("Широта"));  // the navigation solution goes always
    QCOMPARE(table->findChildren<check_edit_widget *>().size() > 100, true);
    // The match includes the ": " after the parameter's name, so a longer name that merely begins
    // with the same words does not count.
    const auto has_row = [table](uint16_t param_id) {
        const QString name = russian_name(param_id);
        for (QWidget *w : table->findChildren<QWidget *>())
            if (w->accessibleName().startsWith(name + QStringLiteral(": ")))
                return true;
        return false;
    };
    QCOMPARE(has_row(2101), can_rows);
    QCOMPARE(has_row(1141), fuel_rows);
    QCOMPARE(has_row(1181), temp_sensor_rows);
    QVERIFY(has_row(2)); // the system group on every unit
}

void tst_settings_pages::geozone_cells()
{
    Page_set pages(41);
    // Subids count from zero, so subid 2 is the zone captioned 3. The latitude is a float at
    // offset 0 and the radius a 32-bit integer at offset 8.
    uint8_t *zone3 = pages.field(3301, 2);
    const uint32_t big_radius = 70000;
    // Planted before the page is built, because building it is what brings 70000 down to 65535, in
    // the box and in the record alike.
    std::memcpy(zone3 + 8, &big_radius, 4);
    QTreeView view;
    build_geozone_page(pages.ctx, &view);

    // A radius the box cannot show is written back as the largest it can.
    auto *radius = pages.find<QSpinBox>("Геозона 3: Радиус, м.");
    QVERIFY(radius);
    QCOMPARE(radius->value(), 65535);
    uint32_t stored = 0;
    std::memcpy(&stored, zone3 + 8, 4);
    QCOMPARE(stored, 65535u);

    auto *latitude = pages.find<QLineEdit>("Геозона 3: Широта");
    QVERIFY(latitude);
    latitude->clear();
    // Typed key by key because setText() bypasses an editor's validator; here the final 6 has to
    // be turned away as it arrives.
    QTest::keyClicks(latitude, QStringLiteral("55.123456"));
    QCOMPARE(latitude->text(), QStringLiteral("55.12345")); // a sixth decimal is refused
    float value = 0;
    std::memcpy(&value, zone3, 4);
    // QCOMPARE allows floats a relative difference of about 1/100000, some 0.0005 here, so it is
    // the text check above that proves the sixth decimal was dropped.
    QCOMPARE(value, 55.12345f);
    QVERIFY(pages.find<QLineEdit>("Геозона 50: Долгота"));
}

void tst_settings_pages::server_use_pin_switch()
{
    Page_set pages(36);
    uint8_t *use_pin = pages.field(3006, 1);
    *use_pin = 0;
    ServerSettingsWidget server(1, pages.record);
    server.Get_data();
    QVERIFY(!server.use_pin_box()->isChecked());
    QCOMPARE(*use_pin, uint8_t(0)); // showing leaves the byte as it was
    server.use_pin_box()->setChecked(true);
    // Toggling stores 2 for on and 1 for off. A 0 also shows as off, but switching on and off
    // again ends at 1, not back at 0.
    QCOMPARE(*use_pin, uint8_t(2));
    server.use_pin_box()->setChecked(false);
    QCOMPARE(*use_pin, uint8_t(1));

    *use_pin = 3; // above 1 reads as "use", and stays as it is
    // The refresh turns the box from off to on, the same change that stored 2 when made by hand,
    // so it must not be taken for an edit and overwrite the 3.
    server.Get_data();
    QVERIFY(server.use_pin_box()->isChecked());
    QCOMPARE(*use_pin, uint8_t(3));
    QLineEdit *pin = nullptr;
    for (QLineEdit *edit : server.findChildren<QLineEdit *>())
        if (edit->accessibleName() == QStringLiteral("Настройки сервера 2: PIN-код сервера"))
            pin = edit;
    QVERIFY(pin && pin->isEnabled());
}

void tst_settings_pages::server_protocol_and_terminal_id()
{
    Page_set pages(41);
    pages.field(3001, 0)[34] = 3;
    const uint32_t too_big = 2000000001;
    std::memcpy(pages.field(3005, 0), &too_big, 4);
    // Get_data() is not called here: constructing the widget alone must select the protocol from
    // byte 34 and bring the terminal id down from 2000000001 to the limit of 2000000000.
    ServerSettingsWidget server(0, pages.record);
    auto *protocol = server.findChild<QComboBox *>();
    QCOMPARE(protocol->currentText(), QStringLiteral("ZORV"));
    uint32_t stored = 0;
    std::memcpy(&stored, pages.field(3005, 0), 4);
    QCOMPARE(stored, 2000000000u);
}

void tst_settings_pages::transmission_table_in_english()
{
    Page_set pages(41, 1);
    TranslationSettingsWidget table(1, pages.record);
    table.build_rows();
    QStringList names;
    for (QLabel *label : table.findChildren<QLabel *>())
        names << label->text();
    // The English names are read as Latin-1, unlike the Russian ones, which need the Windows-1251
    // codec.
    const QString english = QString::fromLatin1(find_param(1041, 1).name);
    QVERIFY2(names.contains(english), qPrintable(english));
    QVERIFY(!names.contains(russian_name(1041)));

    // Editing a period writes its two bytes of the parameter's entry.
    auto *period = [&]() -> QSpinBox * {
        for (QSpinBox *box : table.findChildren<QSpinBox *>())
            if (box->accessibleName() == english + QStringLiteral(": Передача с периодом"))
                return box;
        return nullptr;
    }();
    QVERIFY(period);
    // The switch is looked up under the period's own parent, so it belongs to the same cell and
    // not to another parameter or column.
    QCheckBox *switch_box = period->parentWidget()->findChild<QCheckBox *>();
    switch_box->setChecked(true);
    period->setValue(600);
    // The entry's subid is the parameter id. The period follows the first byte, low byte first:
    // 600 is 0x0258, stored as 58 02.
    uint8_t *entry = pages.field(3004, 1041);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(entry + 1), 2), QByteArray::fromHex("5802"));
}

void tst_settings_pages::transmission_headings_stay_over_their_columns()
{
    Page_set pages{41};
    QTreeView view;
    QScrollArea area;
    area.setWidgetResizable(true);
    build_connection_pages(pages.ctx, &view, &area);
    // Kept low so that the rows cannot all fit; the test needs a scroll range, which is checked
    // below.
    area.resize(900, 400);
    area.show();
    // This test does not call build_rows() and relies on showing the area to make the rows.
    // Positions are also meaningful only once the layout has been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QLabel *heading = nullptr;
    for (QLabel *label : area.findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("Передача с периодом")))
            heading = label;
    QVERIFY(heading);
    auto *period =
        pages.find<QSpinBox>(QStringLiteral("Напряжение бортовой сети: Передача с периодом"));
    QVERIFY(period);
    QScrollArea *rows = nullptr;
    // Climbs to the nearest scroll area around the period box. It must be an inner one, not the
    // page's own, or the headings would scroll along with the rows.
    for (QWidget *up = period->parentWidget(); up && !rows; up = up->parentWidget())
        rows = qobject_cast<QScrollArea *>(up);
    QVERIFY(rows && rows != &area);
    QVERIFY(rows->verticalScrollBar()->maximum() > 0);

    // Both positions are taken in the outer area's coordinates, so they can be compared although
    // the widgets have different parents.
    const QPoint heading_at = heading->mapTo(&area, QPoint());
    QCOMPARE(period->parentWidget()->mapTo(&area, QPoint()).x(), heading_at.x());
    rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
    QCOMPARE(heading->mapTo(&area, QPoint()), heading_at);
    // isVisible() stays true for a widget that is scrolled out of sight; only an empty
    // visibleRegion() tells that it is clipped away.
    QVERIFY(heading->isVisible() && !heading->visibleRegion().isEmpty());
    QVERIFY(period->visibleRegion().isEmpty()); // its row has scrolled away under the headings
}

QTEST_MAIN(tst_settings_pages)
#include "tst_settings_pages.moc"
