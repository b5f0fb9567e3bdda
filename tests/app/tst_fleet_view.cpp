// The fleet view over a store that the test fills as workers would: campaigns and their jobs as
// the store has them, read again live; failures by reason; a unit's history on a click; pause,
// resume and cancel through the store; the texts through a language switch; accessible names.
#include "fleet_controller.h"
#include "fleet_history_dialog.h"
#include "fleet_store.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace
{

// Both waves matter to init(): the first holds one unit, so of the four targets of "apn" 2001 goes
// alone, and the second takes the remaining three. With no retries one failed attempt is final,
// and a stop limit of 5 failures leaves the campaign running after the single failure that init()
// makes.
Fleet_campaign campaign(const QString &name, const QStringList &targets)
{
    Fleet_campaign c;
    c.name = name;
    c.targets = targets;
    c.recipe.unit_type = 41;
    c.recipe.patch_stream = QByteArray::fromHex("0203");
    c.recipe.patch_file = QStringLiteral("/srv/apn.txt");
    c.waves = {Fleet_campaign::Wave{false, 1, QStringLiteral("1")},
               Fleet_campaign::Wave{true, 100, QStringLiteral("100%")}};
    c.stop.failures = 5;
    c.retries = 0;
    return c;
}

// The connect step passes in either case and the settings step carries the outcome, so a failing
// record has a passed step followed by a refused one. The IMEI is the same for every unit;
// history_on_a_click() looks for it in the dialog.
Provision_record record(bool ok, const QString &reason = QString())
{
    Provision_record r;
    r.ok = ok;
    r.unit_type = 41;
    r.imei = QStringLiteral("860000004100011");
    r.station = QStringLiteral("w1");
    r.failed_step = ok ? QString() : QStringLiteral("settings");
    r.reason = reason;
    r.steps.append({Provision_step::connect, QDateTime::currentDateTimeUtc(), 5, true});
    r.steps.append({Provision_step::settings, QDateTime::currentDateTimeUtc(), 9, ok});
    return r;
}

// Reads the display text through the model, as the table shows it. An index outside the model
// gives an empty string, so a check for an empty cell means something only where the row and
// column are known to exist.
QString cell(const QTableView *view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

} // namespace

// Each test drives the view from one end and the store from the other: init() builds a fresh store
// and view before every test, and a change made through one side is checked on the other.
class tst_fleet_view : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void campaigns_and_jobs_as_the_store_has_them();
    void follows_the_store_live();
    void history_on_a_click();
    void pause_resume_and_cancel();
    void texts_follow_the_language();
    void a_store_that_is_not_there();

private:
    Fleet_job take();

    QTemporaryDir dir;
    QString location;
    std::unique_ptr<Fleet_store> workers; // the workers' side of the same store
    // The dialogs made for the view work from this script: a test sets the answer before the click
    // that asks, and reads the messages afterwards.
    scripted_dialogs::Shared script;
    std::unique_ptr<QStackedWidget> stack;
    std::unique_ptr<Fleet_controller> view;
};


// Takes the next job as worker "w1". Which unit it gets depends on what was taken and finished
// before, so the order of calls in init() decides who fails and who runs.
Fleet_job tst_fleet_view::take()
{
    QString error;
    const std::optional<Fleet_job> job = workers->take_job(QStringLiteral("w1"), {}, &error);
    // QVERIFY returns without a value and cannot be used in a function that returns a job. An
    // empty job goes back instead, and the warning keeps the store's reason in the test log.
    if (!job)
        qWarning("no job: %s", qPrintable(error));
    return job.value_or(Fleet_job());
}

// "apn": 2001 done, 2002 failed, 2003 running, 2004 pending; "later": paused.
void tst_fleet_view::init()
{
    // The directory is shared by all tests, so the name of the running test gives each one its own
    // database file.
    location = dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
    QString error;
    workers = Fleet_store::open(location, &error);
    QVERIFY2(workers, qPrintable(error));
    // "apn" is added first and is expected in row 0, "later" in row 1; the tests address campaigns
    // by these rows.
    QCOMPARE(workers->add(campaign("apn", {"2001", "2002", "2003", "2004"}), &error),
             Fleet_store::Add_result::added);
    QCOMPARE(workers->add(campaign("later", {"3001"}), &error), Fleet_store::Add_result::added);
    QCOMPARE(workers->control("later", Fleet_store::Control::pause, &error),
             Fleet_store::Control_result::done);
    QVERIFY(workers->take_list({"2001", "2002", "2003", "2004"}, &error));
    // 2001 is the whole first wave, so it is finished before two more jobs are taken from the
    // second.
    QVERIFY(workers->finish(take().token, record(true), Fleet_store::Ending::finished, &error));
    const Fleet_job failing = take();
    const Fleet_job running = take();
    // Gives the running job its current step, which the jobs table then shows in column 6.
    QVERIFY(workers->renew(running.token, QStringLiteral("settings"), &error));
    QVERIFY(workers->finish(failing.token, record(false, "the unit refused the settings"),
                            Fleet_store::Ending::finished, &error));

    // Answers and messages of the previous test must not leak into this one:
    // a_store_that_is_not_there() expects exactly one message.
    script = scripted_dialogs::Shared();
    stack = std::make_unique<QStackedWidget>();
    stack->resize(1340, 680);
    Fleet_controller::Options options;
    // A short interval lets the view read the store many times within the seconds that the waiting
    // checks allow.
    options.refresh_ms = 50;
    view = std::make_unique<Fleet_controller>(
        stack.get(),
        [this]() -> user_dialogs & {
            // The view gets a reference, so the object has to outlive the call. Each call replaces
            // the one before, and a reference is good only until the next call.
            static std::unique_ptr<scripted_dialogs> dialogs;
            dialogs = std::make_unique<scripted_dialogs>(script);
            return *dialogs;
        },
        options);
    stack->addWidget(view->page());
    QVERIFY(view->open_store(location));
}

void tst_fleet_view::cleanup()
{
    // The controller was given a plain pointer to the stack, so it goes before the stack does.
    view.reset();
    stack.reset();
    workers.reset();
}

void tst_fleet_view::campaigns_and_jobs_as_the_store_has_them()
{
    const QTableView *campaigns = view->campaigns_view();
    QCOMPARE(campaigns->model()->rowCount(), 2);
    const QStringList apn = {cell(campaigns, 0, 0), cell(campaigns, 0, 1), cell(campaigns, 0, 2),
                             cell(campaigns, 0, 3), cell(campaigns, 0, 5), cell(campaigns, 0, 6),
                             cell(campaigns, 0, 7)};
    // The second wave of two is under way, and the four ones agree with init(), which leaves one
    // job each done, failed, running and pending.
    QCOMPARE(apn, (QStringList{"apn", "идёт", "2 из 2", "1", "1", "1", "1"}));
    QCOMPARE(cell(campaigns, 1, 1), QStringLiteral("приостановлена"));
    QCOMPARE(view->store_label()->text(), QStringLiteral("Хранилище: SQLite %1").arg(location));

    const QTableView *jobs = view->jobs_view();
    QCOMPARE(jobs->model()->rowCount(), 4);
    QCOMPARE((QStringList{cell(jobs, 0, 3), cell(jobs, 1, 3), cell(jobs, 2, 3), cell(jobs, 3, 3)}),
             (QStringList{"готово", "ошибка", "идёт", "ожидает"}));
    QCOMPARE(cell(jobs, 1, 7), QStringLiteral("the unit refused the settings"));
    QCOMPARE(cell(jobs, 2, 6), QStringLiteral("настройки"));
    QCOMPARE(cell(jobs, 0, 6), QString()); // a done job stopped nowhere
    QCOMPARE(cell(jobs, 2, 5), QStringLiteral("w1"));
    QCOMPARE(view->failures_view()->count(), 1);
    QCOMPARE(view->failures_view()->item(0)->text(),
             QStringLiteral("1 — the unit refused the settings"));

    // Every control of the view says what it is to a screen reader.
    int controls = 0;
    // The name filter also keeps out Qt's own inner widgets, such as table headers, which are item
    // views too.
    for (const QWidget *w : view->page()->findChildren<QWidget *>(QRegularExpression("^Fleet")))
        if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractItemView *>(w)) {
            ++controls;
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
    // Without the count the loop would pass on finding nothing. A new button or item view whose
    // name starts with "Fleet" changes this number.
    QCOMPARE(controls, 7);
}

// Another connection changes the store; the view shows it at its next read, keeping the
// campaign chosen.
void tst_fleet_view::follows_the_store_live()
{
    view->campaigns_view()->selectRow(1);
    QCOMPARE(view->jobs_view()->model()->rowCount(), 1);
    auto *details = view->page()->findChild<QLabel *>("FleetCampaignDetails");
    QVERIFY2(details->text().endsWith(QStringLiteral("Состояние: приостановлена оператором.")),
             qPrintable(details->text()));
    QString error;
    QCOMPARE(workers->control("later", Fleet_store::Control::resume, &error),
             Fleet_store::Control_result::done);
    // The change came through the workers' connection, so it appears only after the view's next
    // read; hence the wait, unlike the direct checks after selectRow().
    QTRY_COMPARE_WITH_TIMEOUT(cell(view->campaigns_view(), 1, 1), QStringLiteral("идёт"), 5000);
    QCOMPARE(view->campaigns_view()->currentIndex().row(), 1);
    QCOMPARE(view->jobs_view()->model()->rowCount(), 1);
}

void tst_fleet_view::history_on_a_click()
{
    // The argument is a row of the jobs table: row 1 of "apn" is 2002, the failed unit.
    view->show_history(1);
    Fleet_history_dialog *history = view->history();
    QVERIFY(history);
    QCOMPARE(history->windowTitle(), QStringLiteral("История устройства 2002 в кампании apn"));
    const QString text = history->findChild<QTextBrowser *>("HistoryText")->toPlainText();
    for (const QString &part : {QStringLiteral("Попытка 1"), QStringLiteral("шаг не пройден"),
                                QStringLiteral("the unit refused the settings"),
                                QStringLiteral("860000004100011")})
        QVERIFY2(text.contains(part), qPrintable(part));
    history->close();
}

void tst_fleet_view::pause_resume_and_cancel()
{
    auto *pause = view->page()->findChild<QPushButton *>("FleetPause");
    auto *resume = view->page()->findChild<QPushButton *>("FleetResume");
    auto *cancel = view->page()->findChild<QPushButton *>("FleetCancel");
    view->campaigns_view()->selectRow(0);
    QVERIFY(pause->isEnabled() && !resume->isEnabled() && cancel->isEnabled());
    pause->click();
    QString error;
    // Read through the other connection and without waiting: the click must have written to the
    // store by the time it returns.
    QCOMPARE(workers->summaries("apn", &error)->first().state, Fleet_campaign_state::paused);
    QVERIFY(!pause->isEnabled() && resume->isEnabled());
    resume->click();
    QCOMPARE(workers->summaries("apn", &error)->first().state, Fleet_campaign_state::active);

    // Cancelling asks first, and a refusal must leave the campaign active.
    script.question_answer = false; // the operator thinks again
    cancel->click();
    QCOMPARE(workers->summaries("apn", &error)->first().state, Fleet_campaign_state::active);
    script.question_answer = true;
    cancel->click();
    const Fleet_summary apn = workers->summaries("apn", &error)->first();
    QCOMPARE(apn.state, Fleet_campaign_state::cancelled);
    QCOMPARE(apn.count(Fleet_job_state::cancelled), 1); // the pending one; 2003 still runs
    QCOMPARE(cell(view->campaigns_view(), 0, 1), QStringLiteral("отменена"));
    // A cancelled campaign is final: it can be neither resumed nor cancelled again.
    QVERIFY(!pause->isEnabled() && !resume->isEnabled() && !cancel->isEnabled());
}

void tst_fleet_view::texts_follow_the_language()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/QtLanguage_en.qm")));
    QCoreApplication::installTranslator(&english);
    QTRY_COMPARE_WITH_TIMEOUT(cell(view->campaigns_view(), 0, 1), QStringLiteral("running"), 2000);
    QCOMPARE(cell(view->jobs_view(), 3, 3), QStringLiteral("pending"));
    QCOMPARE(view->campaigns_view()->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Campaign"));
    QCOMPARE(view->page()->findChild<QPushButton *>("FleetPause")->accessibleName(),
             QStringLiteral("Pause"));
    // Without the translator the Russian source texts come back. If a check above fails and
    // returns early, the destructor of QTranslator removes it.
    QCoreApplication::removeTranslator(&english);
    QTRY_COMPARE_WITH_TIMEOUT(cell(view->campaigns_view(), 0, 1), QStringLiteral("идёт"), 2000);
}

// A mistyped path never makes an empty store to show.
void tst_fleet_view::a_store_that_is_not_there()
{
    const QString missing = dir.filePath(QStringLiteral("typo.sqlite"));
    QVERIFY(!view->open_store(missing));
    // SQLite by default creates a file that it is asked to open, so a refusal alone would not
    // prove that nothing was left on disk.
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(script.messages.size(), 1);
    QCOMPARE(script.messages.first().text,
             QStringLiteral("Хранилища %1 нет: кампании добавляет команда configurator-cli "
                            "fleet add.")
                 .arg(missing));
    QCOMPARE(view->campaigns_view()->model()->rowCount(), 2); // the open store stays
}

QTEST_MAIN(tst_fleet_view)
#include "tst_fleet_view.moc"
