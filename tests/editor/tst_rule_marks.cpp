// Values the unit can only misbehave on, typed into the page editors: the editor is marked
// with the reason as the user types, and the record is refused for upload and saving, naming
// the field. The rules themselves are the ones the text form and the command line use.
#include "connection_page.h"
#include "device_config.h"
#include "geozone_page.h"
#include "line_edit_widget.h"
#include "security_page.h"
#include "setting_rules.h"
#include "settings_page_context.h"
#include "settings_views.h"
#include "state_catalogue.h"
#include "transfer_guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTreeView>
#include <QtTest>

namespace
{

enum class Page { geozones, connection, security };

// A record as read from a type-41 unit, and one page of it.
struct Read_unit {
    // Members are destroyed in reverse order, so view and area go before the window that is their
    // parent, and would not be deleted a second time by it. The record goes last, after the
    // widgets built over it.
    Device_config record;
    QWidget window;
    QWidget container;
    QObject holder;
    Settings_views views;
    QTreeView view{&window};
    QScrollArea area{&window};

    // Fills the record first and builds a single page over it afterwards, so the editors start
    // from a record that is already complete.
    Read_unit(Page page, int language)
    {
        const uint8_t unit_type = 41;
        record.set_unit_capabilities(unit_type);
        record.copy_in(record.live_storage(live_param::unit_type), &unit_type, 1);
        // Copies exactly four bytes, leaving out the literal's terminating zero.
        record.copy_in(record.find_setting(3251, 0).storage, "1234", 4);
        // The stream is built from the record itself, so it has to come after the copies above to
        // carry their values.
        record.apply_settings_stream(record.build_settings_stream());
        const Settings_page_context ctx{&record, &container, &holder, &views, language};
        switch (page) {
        case Page::geozones:
            build_geozone_page(ctx, &view);
            break;
        case Page::connection:
            build_connection_pages(ctx, &view, &area);
            break;
        case Page::security:
            build_security_page(ctx, &view);
            // isVisible() is true only when every ancestor is shown as well, so a mark inside a
            // collapsed branch would fail the visibility checks.
            view.expandAll();
            break;
        }
        // Without a shown window every isVisible() check on a mark would give false, even for a
        // refused value.
        window.show();
    }

    // The line editor of that accessible name, and the bound widget around it.
    line_edit_widget *named(const QString &name) const
    {
        // Only descendants of window are searched, and the match is exact, including a trailing
        // colon where the label has one. The first match wins; null means the page has no such
        // editor.
        for (auto *widget : window.findChildren<line_edit_widget *>())
            if (widget->editor()->accessibleName() == name)
                return widget;
        return nullptr;
    }
};

} // namespace

// Lets QTest carry Page through addColumn and QFETCH as a column type of its own.
Q_DECLARE_METATYPE(Page)

class tst_rule_marks : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs this with typed_values() by the _data suffix and runs that test once per row.
    void typed_values_data();
    void typed_values();
    void stored_value_marked();
};

void tst_rule_marks::typed_values_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field"); // as the refusal names it; empty: accepted
    QTest::addColumn<int>("language");

    const QString latitude = "Геозона 1: Широта", longitude = "Геозона 2: Долгота";
    const QString address = "Настройки сервера 1: Адрес сервера", pin = "Пин-код доступа к устройству:";
    const auto row = [](const char *name, Page page, const QString &editor, const char *typed,
                        const char *field, int language = 0) {
        QTest::newRow(name) << page << editor << typed << field << language;
    };
    row("latitude", Page::geozones, latitude, "55.75222", "");
    row("latitude -90", Page::geozones, latitude, "-90", "");
    row("latitude beyond -90", Page::geozones, latitude, "-95.12345", "Геозона 1: Широта");
    row("latitude just past 90", Page::geozones, latitude, "90.001", "Геозона 1: Широта");
    row("latitude in English", Page::geozones, latitude, "91", "Геозона 1: Широта", 1);
    row("longitude", Page::geozones, longitude, "37.61556", "");
    row("longitude 180", Page::geozones, longitude, "180", "");
    row("longitude beyond 180", Page::geozones, longitude, "250.5", "Геозона 2: Долгота");
    row("longitude just past -180", Page::geozones, longitude, "-180.001", "Геозона 2: Долгота");
    row("address by IPv4", Page::connection, address, "192.168.1.10:20332", "");
    row("address by name", Page::connection, address, "monitoring.example.com:20332", "");
    row("address by IPv6", Page::connection, address, "[2001:db8::1]:80", "");
    row("address port 1", Page::connection, address, "gps.example.org:1", "");
    row("address port 65535", Page::connection, address, "gps.example.org:65535", "");
    row("address without port", Page::connection, address, "monitoring.example",
        "Настройки сервера 1: Адрес сервера");
    row("address port 0", Page::connection, address, "gps.example.org:0",
        "Настройки сервера 1: Адрес сервера");
    row("address port 65536", Page::connection, address, "gps.example.org:65536",
        "Настройки сервера 1: Адрес сервера");
    row("address IPv6 unbracketed", Page::connection, address, "2001:db8::1:80",
        "Настройки сервера 1: Адрес сервера");
    row("address in English", Page::connection, address,
        "example.org:", "Настройки сервера 1: Адрес сервера", 1);
    row("PIN", Page::security, pin, "0000", "");
    row("PIN of three digits", Page::security, pin, "123", "Пин-код доступа к устройству");
    row("PIN of one digit", Page::security, pin, "7", "Пин-код доступа к устройству");
    // Settings that were read (or made for a unit type) are not empty ones: the PIN is named.
    row("PIN emptied", Page::security, pin, "", "Пин-код доступа к устройству");
}

void tst_rule_marks::typed_values()
{
    QFETCH(Page, page);
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(int, language);
    // A fresh unit for each row, so no typed value carries over into the next.
    Read_unit unit(page, language);
    line_edit_widget *widget = unit.named(editor);
    QVERIFY(widget);
    QCOMPARE(widget->problem(), setting_rules::Problem::none); // as read
    QVERIFY(!widget->problem_mark()->isVisible());
    QVERIFY(Transfer_guard::upload_refusal(unit.record).isEmpty());

    QLineEdit *edit = widget->editor();
    // Real key events pass through the editor's mask or validator and raise the signals of user
    // editing, which setText() would not do in the same way.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);

    const bool refused = !field.isEmpty();
    QString reason = setting_rules::describe(widget->problem(), language);
    // An accepted value has an empty reason, and at(0) must not be called on an empty string.
    if (!reason.isEmpty())
        reason[0] = reason.at(0).toUpper(); // a sentence of its own beside the editor
    QCOMPARE(widget->problem() != setting_rules::Problem::none, refused);
    QCOMPARE(widget->problem_mark()->isVisible(), refused);
    QCOMPARE(edit->accessibleDescription().isEmpty(), !refused);
    // The text beside the editor follows the page language, whereas the refusals below are matched
    // against the language 0 wording even in the rows with language 1.
    QCOMPARE(edit->accessibleDescription(), reason);
    QCOMPARE(widget->problem_mark()->toolTip(), edit->accessibleDescription());
    QVERIFY(edit->toolTip().startsWith(edit->accessibleDescription()));
    const QString upload = Transfer_guard::upload_refusal(unit.record);
    const QString save = Transfer_guard::save_refusal(unit.record);
    QCOMPARE(upload.isEmpty(), !refused);
    QCOMPARE(save.isEmpty(), !refused);
    if (refused) {
        // For latitude 91 the refusal must contain "Геозона 1: Широта (", then the uncapitalised
        // reason and a closing bracket; other text may surround it.
        const QString named = field + " (" + setting_rules::describe(widget->problem(), 0) + ")";
        QVERIFY2(upload.contains(named), qPrintable(upload));
        QVERIFY2(save.contains(named), qPrintable(save));
    }

    // Mending the value takes the mark away again, as the user types.
    if (refused) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // 12 lies within both the latitude and the longitude limits, so one value mends either
        // geozone field.
        const QString mended = page == Page::security     ? "4321"
                               : page == Page::connection ? "gps.example.org:5000"
                                                          : "12";
        QTest::keyClicks(edit, mended);
        QCOMPARE(widget->problem(), setting_rules::Problem::none);
        QVERIFY(!widget->problem_mark()->isVisible());
        QVERIFY(edit->accessibleDescription().isEmpty());
        QVERIFY(Transfer_guard::upload_refusal(unit.record).isEmpty());
    }
}

void tst_rule_marks::stored_value_marked()
{
    // A phone number the editor's mask would never let through, as a file or a unit gave it:
    // the editor shows it marked from the start.
    Read_unit unit(Page::security, 0);
    // Index 1 is the second number, counting from zero. Five bytes are written, "12ab" and its
    // terminator, straight into the record and past the editor.
    unit.record.copy_in(unit.record.find_setting(3253, 1).storage, "12ab\0", 5);
    // The page was built before the bytes changed, so the views must be told to read the record
    // again.
    emit unit.views.update_set_views();
    line_edit_widget *phone = unit.named("Номер телефона 2:");
    QVERIFY(phone);
    QCOMPARE(phone->problem(), setting_rules::Problem::phone_number);
    QVERIFY(phone->problem_mark()->isVisible());
    QVERIFY(Transfer_guard::upload_refusal(unit.record).contains("Номер телефона 2"));
    // The neighbouring number stays unmarked: the problem belongs to one entry, not to the whole
    // group.
    QCOMPARE(unit.named("Номер телефона 1:")->problem(), setting_rules::Problem::none);
}

QTEST_MAIN(tst_rule_marks)
#include "tst_rule_marks.moc"
