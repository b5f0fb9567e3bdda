// The LOG on the diagnostics page: the pieces the unit sends last part first read in file order
// after what the view showed before, a download is asked only of a connected unit, and the view
// is what goes into the file.
#include "device_config.h"
#include "log_controller.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_log_controller : public QObject
{
    Q_OBJECT

    scripted_dialogs::Shared script;
    scripted_dialogs dialogs{script};
    bool connected = true;
    QMainWindow window;
    QPlainTextEdit *view = nullptr;
    Log_controller *log = nullptr;

private slots:
    void init()
    {
        script = {};
        connected = true;
        view = new QPlainTextEdit(&window);
        log = new Log_controller(
            &window, view, Device_config::shared(), [this]() -> user_dialogs & { return dialogs; },
            [this] { return connected; });
    }
    void cleanup()
    {
        delete log;
        delete view;
    }

    void pieces_last_first_read_in_file_order_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces"); // as the unit sends them
        QTest::addColumn<QString>("shown");
        QTest::newRow("three lines")
            << QList<QByteArray>{"c\r\n", "b\r\n", "a\r\n"} << QStringLiteral("earlier\na\nb\nc\n");
        // A line break split between two pieces stays one line break.
        QTest::newRow("split line break")
            << QList<QByteArray>{"\nsecond", "first\r"} << QStringLiteral("earlier\nfirst\nsecond");
        // Windows-1251, as the unit writes it.
        QTest::newRow("cyrillic") << QList<QByteArray>{"\xc4\xe0"} << QStringLiteral("earlier\nДа");
    }
    void pieces_last_first_read_in_file_order()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, shown);
        view->setPlainText(QStringLiteral("earlier\n"));
        QSignalSpy requests(log, &Log_controller::download_log);
        log->start_download();
        QCOMPARE(requests.count(), 1);
        for (const QByteArray &piece : pieces)
            log->take_piece(piece);
        QCOMPARE(view->toPlainText(), shown);
    }

    void nothing_asked_without_a_unit()
    {
        connected = false;
        QSignalSpy requests(log, &Log_controller::download_log);
        log->start_download();
        QCOMPARE(requests.count(), 0);
    }

    void the_view_goes_into_the_file()
    {
        QTemporaryDir dir;
        script.file_name = dir.filePath(QStringLiteral("unit.log"));
        log->start_download();
        log->take_piece("line 2\r\n");
        log->take_piece("line 1\r\n");
        log->save_to_file();
        QVERIFY(script.messages.isEmpty());
        QFile file(script.file_name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r')),
                 QStringLiteral("line 1\nline 2\n"));
    }
};

QTEST_MAIN(tst_log_controller)
#include "tst_log_controller.moc"
