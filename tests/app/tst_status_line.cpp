// The status bar keeps outcomes readable: routine texts wait behind an outcome until its hold
// ends, a fast exchange is never named, only transfers show progress, and the last outcomes can
// be read again. First the status line alone, then through the window's wiring to the worker.
#include "connection_controller.h"
#include "mainwindow.h"
#include "scripted_dialogs.h"
#include "status_line.h"
#include "usb_handler.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Ten minutes, far longer than a case runs: a hold or an exchange limit set to this cannot end by
// itself during a test.
constexpr int forever_ms = 600000;
using Progress_steps = QList<QPair<int, int>>; // clock in ms, percentage reported then

// "o:text" outcome, "s:text" a request started, "r:text" routine, "e:text" exchange.
void feed(Status_line &line, const QStringList &steps)
{
    // The two-character prefix picks the call and is cut off: "r:Поиск устройства" becomes
    // routine("Поиск устройства"). Whatever is not "o:", "s:" or "r:" goes to exchange(), so a
    // mistyped prefix is not reported.
    for (const QString &step : steps) {
        const QString text = step.mid(2);
        if (step.startsWith(QLatin1String("o:")))
            line.outcome(text);
        else if (step.startsWith(QLatin1String("s:")))
            line.started(text);
        else if (step.startsWith(QLatin1String("r:")))
            line.routine(text);
        else
            line.exchange(text);
    }
}

// Without a second argument exchanges stay unnamed, so a case that only sets the hold is not
// disturbed by them.
Status_line::Timing timing(int hold_ms, int slow_exchange_ms = forever_ms)
{
    Status_line::Timing t;
    t.hold_ms = hold_ms;
    t.slow_exchange_ms = slow_exchange_ms;
    return t;
}

// Drops the time of each entry, which differs from run to run, so that histories can be compared
// by wording and order.
QStringList texts(const QList<Status_line::Entry> &history)
{
    QStringList result;
    for (const Status_line::Entry &entry : history)
        result << entry.text;
    return result;
}

} // namespace

// The first cases drive the fixture's own Status_line directly. The window cases build a
// MainWindow and work with the status line inside it, leaving the fixture's line alone.
class tst_status_line : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void routine_texts_wait_behind_an_outcome_data();
    void routine_texts_wait_behind_an_outcome();
    void routine_text_shows_once_the_hold_ends();
    void a_retranslated_text_keeps_its_place();
    void history_keeps_the_last_outcomes_in_order();
    void transfer_shows_percentage_and_time_left_data();
    void transfer_shows_percentage_and_time_left();

    void window_keeps_an_outcome_through_polling_and_disconnect();
    void window_shows_progress_only_for_transfers();

private:
    // These three are children of host, which deletes them; the pointers are valid only between
    // init() and cleanup().
    QStatusBar *bar = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *label = nullptr;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<Status_line> line;
    QTemporaryDir dir;
};

void tst_status_line::initTestCase()
{
    QVERIFY(QDir::setCurrent(dir.path())); // the connection window keeps "settings.cfg" here
}

// Qt Test runs this before every test function and again for each data row, so no row inherits a
// hold, a waiting text or history from the one before.
void tst_status_line::init()
{
    host = std::make_unique<QWidget>();
    bar = new QStatusBar(host.get());
    progress = new QProgressBar(host.get());
    label = new QLabel(host.get());
    line = std::make_unique<Status_line>(bar, progress, label);
}

void tst_status_line::cleanup()
{
    // The line was given plain pointers to the widgets, so it goes before the host that deletes
    // them.
    line.reset();
    host.reset();
}

void tst_status_line::routine_texts_wait_behind_an_outcome_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("slow_exchange_ms");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("never_shown");

    const QString sent = QStringLiteral("Отправлена команда \"Сделать фото\"");
    // The exchange limit is 0 here, so the reading text would be due at once; only the outcome's
    // hold can keep it off the bar.
    QTest::newRow("outcome, then the next poll's texts")
        << QStringList{"o:" + sent, "e:Чтение параметра Широта", "r:Устройство подключено"} << 0
        << sent << QStringLiteral("Чтение параметра Широта");
    // A new outcome does not wait for the hold of the one before, and the routine text caught
    // between the two must not flash up in passing.
    QTest::newRow("outcome, then the next outcome")
        << QStringList{"o:" + sent, "r:Устройство подключено", "o:Настройки загружены"}
        << forever_ms << QStringLiteral("Настройки загружены")
        << QStringLiteral("Устройство подключено");
    // A started request ends the hold: the outcome still has ten minutes to go, yet the routine
    // text after the request is shown.
    QTest::newRow("outcome, then the user starts the next request")
        << QStringList{"o:" + sent, "s:Загрузка настроек", "r:Передача фрагмента 1 из 2"}
        << forever_ms << QStringLiteral("Передача фрагмента 1 из 2") << QString();
    QTest::newRow("routine after routine")
        << QStringList{"r:Поиск устройства", "r:Устройство найдено, авторизация"} << forever_ms
        << QStringLiteral("Устройство найдено, авторизация") << QString();
    // The limit is ten minutes and the test waits 50 ms, so neither reading outlasts it and the
    // routine text stays.
    QTest::newRow("fast exchanges are not named")
        << QStringList{"r:Устройство подключено", "e:Чтение параметра IMEI",
                       "e:Чтение параметра Тип устройства", "r:Устройство подключено"}
        << forever_ms << QStringLiteral("Устройство подключено")
        << QStringLiteral("Чтение параметра IMEI");
    QTest::newRow("a slow exchange is named")
        << QStringList{"r:Устройство подключено", "e:Чтение параметра IMEI"} << 0
        << QStringLiteral("Чтение параметра IMEI") << QString();
}

void tst_status_line::routine_texts_wait_behind_an_outcome()
{
    QFETCH(QStringList, steps);
    QFETCH(int, slow_exchange_ms);
    QFETCH(QString, shown);
    QFETCH(QString, never_shown);
    line->set_timing(timing(forever_ms, slow_exchange_ms));
    // Attached before the steps are fed: it also records a text that is shown and replaced at
    // once, which the final currentMessage() would miss.
    QSignalSpy changes(bar, &QStatusBar::messageChanged);
    feed(*line, steps);
    QTest::qWait(50); // lets a slow exchange's wait end
    QCOMPARE(bar->currentMessage(), shown);
    for (const QList<QVariant> &change : changes)
        QVERIFY2(change.at(0).toString() != never_shown, qPrintable(never_shown));
}

void tst_status_line::routine_text_shows_once_the_hold_ends()
{
    line->set_timing(timing(50));
    feed(*line, {"o:Настройки загружены", "r:Устройство подключено"});
    // No event loop has run since the outcome, so a 50 ms hold cannot have been ended by a timer
    // yet. The QTRY below runs the loop and lets it end.
    QCOMPARE(bar->currentMessage(), QStringLiteral("Настройки загружены"));
    QTRY_COMPARE(bar->currentMessage(), QStringLiteral("Устройство подключено"));

    // Nothing routine came meanwhile: the outcome stays.
    line->outcome(QStringLiteral("Настройки переданы"));
    // Three times the hold. The routine text shown earlier has had its turn and must not come back
    // when this second hold ends.
    QTest::qWait(150);
    QCOMPARE(bar->currentMessage(), QStringLiteral("Настройки переданы"));
}

// A language switch rewords what is shown or waiting, without cutting an outcome's hold short.
void tst_status_line::a_retranslated_text_keeps_its_place()
{
    line->set_timing(timing(50));
    line->routine(QStringLiteral("Устройство подключено"));
    // First the text on the bar itself: nothing holds it, so the new wording must appear
    // immediately.
    line->retranslate_text(QStringLiteral("Устройство подключено"),
                           QStringLiteral("Device connected"));
    QCOMPARE(bar->currentMessage(), QStringLiteral("Device connected"));

    feed(*line, {"o:Настройки загружены", "r:Устройство подключено"});
    // Now the same text is waiting behind an outcome. Only the waiting copy changes: the bar keeps
    // the outcome, and the new wording appears when the hold ends.
    line->retranslate_text(QStringLiteral("Устройство подключено"),
                           QStringLiteral("Device connected"));
    QCOMPARE(bar->currentMessage(), QStringLiteral("Настройки загружены"));
    QTRY_COMPARE(bar->currentMessage(), QStringLiteral("Device connected"));
}

void tst_status_line::history_keeps_the_last_outcomes_in_order()
{
    QSignalSpy changed(line.get(), &Status_line::history_changed);
    line->routine(QStringLiteral("Поиск устройства"));
    QStringList expected;
    for (int i = 1; i <= 24; ++i) {
        line->outcome(QStringLiteral("Исход %1").arg(i));
        line->routine(QStringLiteral("Устройство подключено"));
        expected << QStringLiteral("Исход %1").arg(i);
    }
    // Goes straight to the bar, past the line's own methods, and must still enter the history as
    // an outcome.
    bar->showMessage(QStringLiteral("Настройки сохранены в файл")); // shown by someone else
    expected << QStringLiteral("Настройки сохранены в файл");
    // 25 texts were collected, 24 from the loop and one from the bar; only the newest history_size
    // of them may remain.
    expected = expected.mid(expected.size() - Status_line::history_size);

    const QList<Status_line::Entry> history = line->history();
    QCOMPARE(texts(history), expected);
    // 24 outcomes and the text shown on the bar give 25 changes. The routine texts, one before the
    // loop and one in each pass, add none.
    QCOMPARE(changed.count(), 25);
    // Entries made within the same millisecond may carry equal times, so the order is checked with
    // <= and not <.
    for (int i = 1; i < history.size(); ++i)
        QVERIFY(history[i - 1].time <= history[i].time);
    const QStringList tooltip = bar->toolTip().split(QLatin1Char('\n'));
    // One heading line, then one line for each entry, the newest last.
    QCOMPARE(tooltip.size(), Status_line::history_size + 1);
    QCOMPARE(tooltip.first(), QStringLiteral("Последние сообщения:"));
    QCOMPARE(tooltip.last(), Status_line::history_line(history.last()));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  Настройки сохранены в файл$"))
                .match(tooltip.last())
                .hasMatch());
    // The text someone else showed is held like any outcome.
    line->routine(QStringLiteral("Устройство подключено"));
    QCOMPARE(bar->currentMessage(), QStringLiteral("Настройки сохранены в файл"));

    // Outcomes name the unit they concern, so that several units in a session read apart.
    line->set_unit(QStringLiteral("861234567890123"));
    line->outcome(QStringLiteral("Настройки переданы и проверены"));
    QVERIFY(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  \\[861234567890123\\]  Настройки "
                                          "переданы и проверены$"))
            .match(Status_line::history_line(line->history().last()))
            .hasMatch());
}

void tst_status_line::transfer_shows_percentage_and_time_left_data()
{
    QTest::addColumn<Progress_steps>("steps");
    QTest::addColumn<QString>("label_text");
    // One second after the first report is too early for an estimate, although a rate could
    // already be worked out.
    QTest::newRow("short transfer: percentage only")
        << Progress_steps{{0, 10}, {1000, 20}} << QStringLiteral("20 %");
    // The rate counts from the first report, not from zero: 30 % in 3000 ms is 100 ms per percent,
    // so the remaining 60 % take 6000 ms, shown as 0:06.
    QTest::newRow("long transfer: time left from the rate so far")
        << Progress_steps{{0, 10}, {1000, 20}, {3000, 40}} << QStringLiteral("40 %, осталось 0:06");
    // 1 % in 60000 ms leaves 98 % at a minute each: 98 minutes, shown as 1:38:00.
    QTest::newRow("hours left") << Progress_steps{{0, 1}, {60000, 2}}
                                << QStringLiteral("2 %, осталось 1:38:00");
}

void tst_status_line::transfer_shows_percentage_and_time_left()
{
    QFETCH(Progress_steps, steps);
    QFETCH(QString, label_text);
    qint64 now = 0;
    // The line reads the time from this variable, so a step can jump a minute ahead without any
    // real waiting.
    line->set_clock([&now] { return now; });
    // A child of a hidden widget reports isVisible() as false, so the host must be shown for the
    // visibility checks to mean anything.
    host->show();
    QVERIFY(!progress->isVisible() && !label->isVisible());
    for (const auto &[time, percent] : steps) {
        now = time;
        line->progress(percent);
    }
    QVERIFY(progress->isVisible() && label->isVisible());
    QCOMPARE(progress->value(), steps.last().second);
    QCOMPARE(label->text(), label_text);
    QCOMPARE(progress->accessibleName(), QStringLiteral("Ход передачи"));

    line->progress(0); // the transfer ended
    QVERIFY(!progress->isVisible() && !label->isVisible());
    now += 100000;
    // A single report gives no rate. If the start of the finished transfer were kept, a time left
    // could be worked out here and the label would differ.
    line->progress(50); // the next one starts its own estimate
    QCOMPARE(label->text(), QStringLiteral("50 %"));
}

// The worker's signals through the window's queued wiring: a command's outcome survives the
// next poll and a disconnect, and the diagnostics page lists it.
void tst_status_line::window_keeps_an_outcome_through_polling_and_disconnect()
{
    scripted_dialogs::Shared script;
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    window.status_line()->set_timing(timing(forever_ms));
    Unit_session *session = window.connection()->session();
    // Taken through tr() in the worker's own context, so the wording matches what the worker sends
    // in the current language.
    const QString success = usb_handler::tr("Прошивка успешно загружена - устройство отключено");

    emit session->status(usb_handler::tr("Устройство подключено"), Status_kind::outcome);
    emit session->status(success, Status_kind::outcome);
    emit session->status(usb_handler::tr("Чтение параметра ") + "IMEI", Status_kind::exchange);
    // The same wording as the first outcome but sent as routine: the kind decides, not the text,
    // so the history below stays at two entries.
    emit session->status(usb_handler::tr("Устройство подключено"), Status_kind::routine);
    emit session->disconnected(false);
    QTRY_COMPARE(texts(window.status_line()->history()).size(), 2);
    // The wait gives whatever is still queued, such as the disconnect report, a chance to
    // overwrite the outcome before the bar is checked.
    QTest::qWait(50);
    QCOMPARE(window.statusBar()->currentMessage(), success);

    auto *list = window.findChild<QListWidget *>(QStringLiteral("StatusHistoryList"));
    QVERIFY(list);
    QCOMPARE(list->accessibleName(), QStringLiteral("Последние сообщения"));
    QCOMPARE(list->count(), 2);
    // Oldest first, so the later outcome is item 1. Only the ending is compared because each line
    // begins with the time.
    QVERIFY(list->item(1)->text().endsWith(QStringLiteral("  ") + success));
    QVERIFY(list->item(0)->text().endsWith(usb_handler::tr("Устройство подключено")));

    // Once an outcome's hold is over, the state shows again.
    window.status_line()->set_timing(timing(50));
    window.status_line()->outcome(success);
    // Called directly and not through a queued signal, so the disconnect text is already waiting
    // when the next line finds the outcome still on the bar.
    window.connection()->unit_disconnected_report(false);
    QCOMPARE(window.statusBar()->currentMessage(), success);
    QTRY_COMPARE(window.statusBar()->currentMessage(), QStringLiteral("Устройство отключено"));
}

void tst_status_line::window_shows_progress_only_for_transfers()
{
    scripted_dialogs::Shared script;
    MainWindow window;
    window.set_user_dialogs(std::make_unique<scripted_dialogs>(script));
    // Without this the bar would count as invisible in any case, and the polling check below would
    // prove nothing.
    window.show();
    auto *bar_widget = window.statusBar()->findChild<QProgressBar *>();
    auto *percent = window.statusBar()->findChild<QLabel *>(QStringLiteral("TransferProgress"));
    QVERIFY(bar_widget && percent);
    Unit_session *session = window.connection()->session();

    for (int p : {0, 30, 60, 0})
        emit session->progress(p, Progress_kind::polling);
    // Nothing is expected to happen, so there is no condition to wait for: the pause lets the
    // queued reports arrive before the bar is checked.
    QTest::qWait(50);
    QVERIFY(!bar_widget->isVisible());

    emit session->progress(30, Progress_kind::transfer);
    QTRY_VERIFY(bar_widget->isVisible());
    QCOMPARE(bar_widget->value(), 30);
    QCOMPARE(percent->text(), QStringLiteral("30 %"));
    // Zero ends the transfer and hides the bar; it is not shown as 0 %.
    emit session->progress(0, Progress_kind::transfer);
    QTRY_VERIFY(!bar_widget->isVisible());
}

QTEST_MAIN(tst_status_line)
#include "tst_status_line.moc"
