// The CAN processor's information on its own: the settings page made anew (as with a language
// switch) shows what was read last, a unit of another type forgets it, and nothing is fetched
// without a unit.
#include "can_update_controller.h"
#include "can_update_round_trip.h"
#include "device_config.h"
#include "scripted_dialogs.h"
#include "status_line.h"
#include "unit_session.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <cstring>

namespace
{

constexpr uint8_t unit_type_with_can = 36;

TCan_boot_inf information_with(const uint8_t (&bytes_8_to_13)[6])
{
    TCan_boot_inf info;
    std::memcpy(reinterpret_cast<uint8_t *>(&info) + 8, bytes_8_to_13, 6);
    info.valid = 1;
    return info;
}

} // namespace

class tst_can_update_controller : public QObject
{
    Q_OBJECT

    scripted_dialogs::Shared script;
    scripted_dialogs dialogs{script};
    bool connected = false;
    int confirmations = 0;
    QMainWindow window;
    Unit_session session{Device_config::shared()};
    Status_line *status = nullptr;
    Can_update_controller *can = nullptr;

private slots:
    void init()
    {
        script = {};
        confirmations = 0;
        Device_config::shared().set_unit_capabilities(unit_type_with_can);
        status = new Status_line(window.statusBar(), new QProgressBar(&window), new QLabel(&window),
                                 &window);
        can = new Can_update_controller(
            &window, session, status, [this]() -> user_dialogs & { return dialogs; },
            [this] { return connected; },
            [this](const QString &) { return ++confirmations, true; });
    }
    void cleanup()
    {
        delete can;
        delete status;
    }

    void a_new_page_shows_what_was_read_last()
    {
        QLabel first;
        can->set_info_label(&first);
        can->take_info(information_with({0x05, 0x0C, 0x11, 0x03, 0x0A, 0x1F}));
        QVERIFY(first.text().contains(QStringLiteral("X03-0a-1f")));

        QLabel rebuilt; // the CAN settings page in the other language
        can->set_info_label(&rebuilt);
        can->show_info_again();
        QCOMPARE(rebuilt.text(), first.text());

        QLabel other_unit;
        can->forget_info(); // a unit of another type was connected
        can->set_info_label(&other_unit);
        can->show_info_again();
        QCOMPARE(other_unit.text(), QString());
    }

    void nothing_fetched_or_asked_without_a_unit()
    {
        connected = false;
        QSignalSpy stages(&can->round_trip(), &Can_update_round_trip::stage_changed);
        can->start();
        QCOMPARE(script.messages.size(), 0);
        QCOMPARE(stages.count(), 0);
        QCOMPARE(confirmations, 0);
        QVERIFY(window.findChildren<QPushButton *>().isEmpty()); // no cancel button made
    }
};

QTEST_MAIN(tst_can_update_controller)
#include "tst_can_update_controller.moc"
