/*
 * Runs a page that lists the campaigns of a store, shows the details, failures and jobs of the
 * selected one, and sends pause, resume and cancel orders back to the store. open_store puts a
 * store in place and starts the timer; each refresh then reads the summaries into summary_list,
 * and the show_ methods paint the page from there. Jobs are read separately, by show_jobs, for the
 * selected campaign. Table rows are indexes into summary_list and job_list, so lists and models
 * have to keep the same order. When the summaries cannot be read, the old ones stay on the page
 * and store_error says why.
 */
#include "fleet_controller.h"

#include "fleet_history_dialog.h"
#include "fleet_store.h"
#include "peer_text.h"
#include "production_tile.h"
#include "provision_store.h"
#include "store_location.h"
#include "user_dialogs.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The order is shared with the header labels in retranslate and the cells in show_campaigns, so a
// new column has to be added at the same place in all three. campaign_columns stays last, since
// its value is the column count.
enum Campaign_column {
    campaign_name,
    campaign_state,
    campaign_wave,
    campaign_done,
    campaign_skipped,
    campaign_pending,
    campaign_running,
    campaign_failed,
    campaign_expired,
    campaign_cancelled,
    campaign_expires,
    campaign_columns
};

// Same rule as above: the labels in retranslate and the cells in show_jobs follow this order, and
// job_columns stays last as the count. size_job_columns names its columns by these values too.
enum Job_column {
    job_unit,
    job_imei,
    job_wave,
    job_state,
    job_attempts,
    job_worker,
    job_step,
    job_reason,
    job_columns
};

QTableView *table(QWidget *parent, const QString &object_name, QStandardItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(object_name);
    // This gives the view the selection model that build_page connects to. Setting another model
    // later would leave that connection on the old selection model.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
    // One fixed height for all rows, taken from the font, so long or odd texts cannot change it.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    return view;
}

// Sets a row's texts, touching only the cells that changed: the view keeps its selection and
// scroll position while the store is read again.
void set_row(QStandardItemModel &model, int row, const QStringList &texts)
{
    // Rows are added here but not removed: callers trim the surplus with setRowCount once their
    // loop is done.
    if (row >= model.rowCount())
        model.setRowCount(row + 1);
    for (int column = 0; column < texts.size(); ++column) {
        QStandardItem *item = model.item(row, column);
        // A row that was just added has no items yet, so its cells are created here; the model
        // takes ownership of them.
        if (!item) {
            model.setItem(row, column, new QStandardItem(texts[column]));
            continue;
        }
        if (item->text() != texts[column])
            item->setText(texts[column]);
    }
}

// A step as records name it ("settings"), in the operator's words.
QString step_words(const QString &name)
{
    for (int step = 0; step < int(Provision_step::count); ++step)
        if (step_name(Provision_step(step)) == name)
            return Production_tile::step_words(Provision_step(step));
    // A name that matches no known step is shown as it was recorded.
    return name;
}

// An invalid time gives an empty text; a valid one is converted to the local zone of this
// computer.
QString local_time(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                          : QString();
}

} // namespace

// The page belongs to page_parent, while the controller has its own parent. retranslate comes last
// because it writes into widgets and models that build_page creates.
Fleet_controller::Fleet_controller(QWidget *page_parent, Dialogs dialogs_of,
                                   const Options &fleet_options, QObject *parent)
    : QObject(parent), dialogs(std::move(dialogs_of)), options(fleet_options)
{
    view_page = new QWidget(page_parent);
    view_page->setObjectName(QStringLiteral("FleetPage"));
    // Language changes are delivered to widgets, and the controller is not one, so it listens in
    // on its page.
    view_page->installEventFilter(this);
    build_page();
    // Sets the period only; the timer is started by open_store, as there is nothing to read
    // before.
    timer.setInterval(options.refresh_ms);
    connect(&timer, &QTimer::timeout, this, &Fleet_controller::refresh);
    retranslate();
}

Fleet_controller::~Fleet_controller() = default;

void Fleet_controller::build_page()
{
    auto *column = new QVBoxLayout(view_page);
    auto *store_row = new QHBoxLayout;
    store_name_label = new QLabel(view_page);
    store_name_label->setObjectName(QStringLiteral("FleetStore"));
    store_name_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    refresh_label = new QLabel(view_page);
    refresh_label->setObjectName(QStringLiteral("FleetReadAt"));
    store_button = new QPushButton(view_page);
    store_button->setObjectName(QStringLiteral("FleetChooseStore"));
    store_row->addWidget(store_name_label, 1);
    store_row->addWidget(refresh_label);
    store_row->addWidget(store_button);
    column->addLayout(store_row);

    campaign_model = new QStandardItemModel(0, campaign_columns, this);
    campaigns = table(view_page, QStringLiteral("FleetCampaigns"), campaign_model);
    campaigns->setMaximumHeight(140);
    column->addWidget(campaigns);

    auto *control_row = new QHBoxLayout;
    details = new QLabel(view_page);
    details->setObjectName(QStringLiteral("FleetCampaignDetails"));
    details->setWordWrap(true);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pause_button = new QPushButton(view_page);
    pause_button->setObjectName(QStringLiteral("FleetPause"));
    resume_button = new QPushButton(view_page);
    resume_button->setObjectName(QStringLiteral("FleetResume"));
    cancel_button = new QPushButton(view_page);
    cancel_button->setObjectName(QStringLiteral("FleetCancel"));
    control_row->addWidget(details, 1);
    control_row->addWidget(pause_button);
    control_row->addWidget(resume_button);
    control_row->addWidget(cancel_button);
    column->addLayout(control_row);

    auto *lower = new QHBoxLayout;
    auto *failures_column = new QVBoxLayout;
    failures_title = new QLabel(view_page);
    failures = new QListWidget(view_page);
    failures->setObjectName(QStringLiteral("FleetFailures"));
    failures->setMaximumWidth(300);
    failures_title->setBuddy(failures);
    failures_column->addWidget(failures_title);
    failures_column->addWidget(failures, 1);
    auto *jobs_column = new QVBoxLayout;
    jobs_title = new QLabel(view_page);
    job_model = new QStandardItemModel(0, job_columns, this);
    job_view = table(view_page, QStringLiteral("FleetJobs"), job_model);
    jobs_title->setBuddy(job_view);

    jobs_column->addWidget(jobs_title);
    jobs_column->addWidget(job_view, 1);
    lower->addLayout(failures_column, 1);
    lower->addLayout(jobs_column, 3);
    column->addLayout(lower, 1);

    // Reading order: the store, the campaigns, what to do with one, its failures, its units.
    QWidget::setTabOrder(store_button, campaigns);
    // The calls form a chain, each starting from the widget where the one before ended, so a new
    // widget has to be put in at its place and not added at the end.
    QWidget::setTabOrder(campaigns, pause_button);
    QWidget::setTabOrder(pause_button, resume_button);
    QWidget::setTabOrder(resume_button, cancel_button);
    QWidget::setTabOrder(cancel_button, failures);
    QWidget::setTabOrder(failures, job_view);

    connect(store_button, &QPushButton::clicked, this, &Fleet_controller::choose_store);
    connect(pause_button, &QPushButton::clicked, this, &Fleet_controller::pause_selected);
    connect(resume_button, &QPushButton::clicked, this, &Fleet_controller::resume_selected);
    connect(cancel_button, &QPushButton::clicked, this, &Fleet_controller::cancel_selected);
    // Also runs when the code moves the current row, as in show_campaigns and when rows are
    // removed, not just on a user's click.
    connect(campaigns->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        show_campaign_details();
        show_jobs();
    });
    connect(job_view, &QTableView::clicked, this,
            [this](const QModelIndex &index) { show_history(index.row()); });
    // Activation, such as Enter on many platforms, opens the same history without a mouse.
    connect(job_view, &QTableView::activated, this,
            [this](const QModelIndex &index) { show_history(index.row()); });
}

// The event is watched but not consumed, so the page still handles the language change itself.
bool Fleet_controller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_page && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void Fleet_controller::add_menu(QMenuBar *bar)
{
    // Menu and actions are made without texts; the retranslate call at the end fills them in.
    menu = bar->addMenu(QString());
    menu->setObjectName(QStringLiteral("FleetMenu"));
    show_action = menu->addAction(QString(), this, &Fleet_controller::show_view);
    // show_view may already open the default store; the one chosen afterwards then replaces it.
    store_action = menu->addAction(QString(), this, [this] {
        show_view();
        choose_store();
    });
    retranslate();
}

void Fleet_controller::show_view()
{
    // The page is brought forward only if its direct parent is a stacked widget; placed elsewhere,
    // it is left as it is.
    if (auto *stack = qobject_cast<QStackedWidget *>(view_page->parentWidget()))
        stack->setCurrentWidget(view_page);
    // The default store is opened only when none is open and its file exists. Without the second
    // test, merely showing the page would raise open_store's warning on a computer that has no
    // store.
    if (!fleet_store && QFileInfo::exists(Provision_store::default_location()))
        open_store(Provision_store::default_location());
}

void Fleet_controller::retranslate()
{
    // The constructor calls retranslate before add_menu has run, when neither the menu nor its two
    // actions exist.
    if (menu) {
        menu->setTitle(tr("Парк"));
        show_action->setText(tr("Показать парк"));
        store_action->setText(tr("Открыть хранилище…"));
    }
    store_button->setText(tr("Открыть хранилище…"));
    pause_button->setText(tr("Пауза"));
    resume_button->setText(tr("Продолжить"));
    cancel_button->setText(tr("Отменить кампанию"));
    for (QPushButton *button : {store_button, pause_button, resume_button, cancel_button})
        button->setAccessibleName(button->text());
    failures_title->setText(tr("Ошибки по причинам"));
    jobs_title->setText(tr("Устройства кампании (история — по щелчку)"));
    campaigns->setAccessibleName(tr("Кампании"));
    failures->setAccessibleName(failures_title->text());
    job_view->setAccessibleName(tr("Устройства кампании"));
    campaign_model->setHorizontalHeaderLabels(
        {tr("Кампания"), tr("Состояние"), tr("Волна"), tr("Готово"), tr("Пропущено"),
         tr("Ожидают"), tr("Идут"), tr("Ошибка"), tr("Истекло"), tr("Отменено"),
         tr("Истекает")});
    job_model->setHorizontalHeaderLabels({tr("Устройство"), tr("IMEI"), tr("Волна"),
                                           tr("Состояние"), tr("Попытки"), tr("Работник"),
                                           tr("Шаг"), tr("Причина")});
    // Has to follow the job headers, because the widths are measured from their translated titles.
    size_job_columns();
    // The cells hold translated words as well, so the rows are painted again and not just the
    // titles. With a campaign selected, show_jobs reads the store for this.
    show_campaigns();
    show_campaign_details();
    show_jobs();
}

// Each column as wide as its title or the widest text it holds, whichever is wider; the
// reason takes the rest.
void Fleet_controller::size_job_columns()
{
    // Cells and header may use different fonts, so each text is measured with the font it is drawn
    // in.
    const QFontMetrics cells = job_view->fontMetrics();
    const QFontMetrics titles = job_view->horizontalHeader()->fontMetrics();
    // Sample texts are measured instead of the rows, so the widths do not depend on what the store
    // holds and need no update on a refresh.
    const QList<QPair<int, QString>> widest = {
        {job_unit, QStringLiteral("000000000")},       {job_imei, QStringLiteral("860000000000000")},
        {job_wave, QStringLiteral("00")},
        {job_state, Fleet_history_dialog::state_words(Fleet_job_state::skipped)},
        {job_attempts, QStringLiteral("00")},          {job_worker, QStringLiteral("depot-pc-00")},
        {job_step, Production_tile::step_words(Provision_step::connect)}};
    // A sample 90 pixels wide under a title of 60 gives max(90, 60) + 20 = 110.
    for (const auto &[index, text] : widest)
        job_view->setColumnWidth(
            index, std::max(cells.horizontalAdvance(text),
                            titles.horizontalAdvance(job_model->headerData(index, Qt::Horizontal)
                                                         .toString())) +
                       20);
}

// ---- reading the store

bool Fleet_controller::open_store(const QString &location)
{
    const QString title = tr("Парк");
    // Only a file path can be looked up on disk; a server address goes straight to
    // Fleet_store::open, which reports its own error.
    if (!Store_location::is_address(location) && !QFileInfo::exists(location)) {
        dialogs().warning(view_page, title, tr("Хранилища %1 нет: кампании добавляет команда "
                                            "configurator-cli fleet add.")
                                             .arg(location));
        return false;
    }
    QString error;
    std::unique_ptr<Fleet_store> opened = Fleet_store::open(location, &error);
    // Leaving here keeps the store that was open before, with its lists and its timer, since
    // nothing has been replaced yet.
    if (!opened) {
        dialogs().critical(view_page, title, tr("Хранилище недоступно: %1").arg(error));
        return false;
    }
    fleet_store = std::move(opened);
    // The lists are emptied before the models: removing rows runs the selection handler, which
    // must find no campaign of the previous store to ask the new one about.
    summary_list.clear();
    job_list.clear();
    shown_campaign = 0;
    campaign_model->setRowCount(0);
    job_model->setRowCount(0);
    // Reads at once, as the first timer tick comes a full interval later.
    refresh();
    timer.start();
    return true;
}

void Fleet_controller::choose_store()
{
    const std::optional<QString> location = dialogs().ask_text(
        view_page, tr("Парк"),
        tr("Файл SQLite или адрес postgresql://пользователь@сервер:порт/база (пароль лучше "
           "держать в ~/.pgpass):"),
        Provision_store::default_location());
    // A dismissed dialog gives no value and a blank answer is ignored; both leave the current
    // store open.
    if (location && !location->trimmed().isEmpty())
        open_store(location->trimmed());
}

void Fleet_controller::refresh()
{
    if (!fleet_store)
        return;
    QString error;
    // The summaries are read only if the sweep succeeds, so a failure of either one leads to the
    // reconnect below.
    std::optional<QList<Fleet_summary>> read =
        fleet_store->sweep(&error) ? fleet_store->summaries(QString(), &error) : std::nullopt;
    // One retry after a lost connection, without another sweep, which the next refresh does. The
    // reconnect's own error is discarded: if it fails, the message from the first attempt is the
    // one shown.
    if (!read && fleet_store->reconnect(nullptr))
        read = fleet_store->summaries(QString(), &error);
    // error may still hold the first attempt's message after a successful retry, so the result of
    // the read decides, not the text.
    store_error = read ? QString() : error;
    // On failure summary_list and read_at keep their old values together, so the page can say when
    // its figures were read.
    if (read) {
        summary_list = *read;
        read_at = QDateTime::currentDateTime();
    }
    // The campaigns come first, because the details and jobs depend on the row that is selected
    // there.
    show_campaigns();
    show_campaign_details();
    show_jobs();
    emit refreshed();
}

// ---- showing it

void Fleet_controller::show_campaigns()
{
    store_name_label->setText(fleet_store ? tr("Хранилище: %1").arg(fleet_store->description())
                                 : tr("Хранилище не открыто"));
    // Three cases: an error together with the time of the last good read, that time alone, or
    // nothing before the first read.
    refresh_label->setText(!store_error.isEmpty()
                                ? tr("Хранилище недоступно (показано прочитанное в %1): %2")
                                      .arg(read_at.toString(QStringLiteral("HH:mm:ss")),
                                           store_error)
                            : read_at.isValid()
                                ? tr("Прочитано в %1").arg(read_at.toString(QStringLiteral("HH:mm:ss")))
                                : QString());
    // Indexed by the numeric value of the campaign state, so the names have to stand in the order
    // of that enumeration, and a new state needs its name here.
    const QString state_names[] = {tr("идёт"), tr("приостановлена"), tr("отменена"),
                                   tr("истекла"), tr("завершена")};
    for (int row = 0; row < summary_list.size(); ++row) {
        const Fleet_summary &s = summary_list[row];
        // open_wave counts from 0: with three waves and open_wave 0 the cell reads "1 из 3".
        set_row(*campaign_model, row,
                {s.name, state_names[int(s.state)],
                 tr("%1 из %2").arg(s.open_wave + 1).arg(s.waves.size()),
                 QString::number(s.count(Fleet_job_state::done)),
                 QString::number(s.count(Fleet_job_state::skipped)),
                 QString::number(s.count(Fleet_job_state::pending)),
                 QString::number(s.count(Fleet_job_state::running)),
                 QString::number(s.count(Fleet_job_state::failed)),
                 QString::number(s.count(Fleet_job_state::expired)),
                 QString::number(s.count(Fleet_job_state::cancelled)),
                 s.expires.isValid() ? local_time(s.expires) : tr("нет")});
    }
    // Trims what set_row left over: after a read of three campaigns, a table of five rows loses
    // the last two. Emptying the table before the loop instead would lose the selection at each
    // refresh.
    campaign_model->setRowCount(int(summary_list.size()));
    // Selects the first campaign only when no row is current, so the user's choice survives a
    // refresh. The selection handler runs during this call and fills in the details and jobs.
    if (!summary_list.isEmpty() && !campaigns->currentIndex().isValid())
        campaigns->selectRow(0);
    campaigns->resizeColumnsToContents();
    // A campaign's state can change in the store while the selection stays put, so the buttons are
    // set again after each read.
    update_buttons();
}

// Gives -1 when nothing is selected, which callers must test before indexing. The upper bound
// matters while summary_list is already shorter than the table, before show_campaigns has trimmed
// the rows.
int Fleet_controller::selected_campaign() const
{
    const int row = campaigns->currentIndex().row();
    return row >= 0 && row < summary_list.size() ? row : -1;
}

void Fleet_controller::show_campaign_details()
{
    failures->clear();
    const int index = selected_campaign();
    if (index < 0) {
        details->setText(fleet_store ? tr("В хранилище нет кампаний.") : QString());
        return;
    }
    const Fleet_summary &s = summary_list[index];
    QStringList waves;
    for (int i = 0; i < s.waves.size(); ++i) {
        const Fleet_summary::Wave &w = s.waves[i];
        // An open wave shows its progress, one not yet open just its number of jobs. With i = 1,
        // size 10, 4 done of 10 jobs and 1 failed, the text is "2 (10): готово 4 из 10, ошибок 1".
        waves << (w.open ? tr("%1 (%2): готово %3 из %4, ошибок %5")
                               .arg(i + 1)
                               .arg(w.size)
                               .arg(w.done)
                               .arg(w.jobs)
                               .arg(w.failed)
                         : tr("%1 (%2): ждёт; устройств: %3").arg(i + 1).arg(w.size).arg(w.jobs));
    }
    // The last two texts are filled in by one arg call, in a single pass. With two chained calls,
    // a file name in the steps that contains "%3" would be taken for a placeholder.
    QString text = tr("Тип устройства %1; %2; %3.")
                       .arg(s.unit_type)
                       .arg(steps_text(s), s.all_units
                                               ? tr("все устройства сервера (пока %1)").arg(s.targets)
                                               : tr("устройств: %1").arg(s.targets));
    text += QLatin1Char(' ') + tr("Волны: %1.").arg(waves.join(QStringLiteral("; ")));
    if (s.stop.given())
        text += QLatin1Char(' ') + tr("Правило остановки: %1.").arg(s.stop.text());
    // An empty wording means the reason adds nothing to the state, and the sentence is left out.
    if (const QString why = state_reason_words(s.state_reason); !why.isEmpty())
        text += QLatin1Char(' ') + tr("Состояние: %1.").arg(why);
    details->setText(text);
    // The reason is inserted last, so a percent sign in it is not read as a placeholder.
    for (const auto &[reason, count] : s.failures)
        failures->addItem(tr("%1 — %2").arg(count).arg(peer_text::escaped(reason)));
    if (s.failures.isEmpty())
        failures->addItem(tr("Ошибок нет"));
}

// Why a campaign is in its state, as the store words it for every front end, in the window's
// language; a text of another form is shown as it is.
QString Fleet_controller::state_reason_words(const QString &reason)
{
    // Tied to the store's exact English wording: if that changes, the text falls through to the
    // end and is shown untranslated. "the stop rule (X) paused it: 3 failed of 20 ended in wave 2"
    // yields X, 3, 20 and 2. The first group is greedy, so the rule itself may contain brackets.
    static const QRegularExpression stop_rule(QStringLiteral(
        "^the stop rule \\((.*)\\) paused it: (\\d+) failed of (\\d+) ended in wave (\\d+)$"));
    if (const QRegularExpressionMatch m = stop_rule.match(reason); m.hasMatch())
        return tr("приостановлена правилом остановки (%1): ошибок %2 из %3 завершённых в "
                  "волне %4")
            .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    if (reason == QLatin1String("paused by the operator"))
        return tr("приостановлена оператором");
    if (reason == QLatin1String("cancelled by the operator"))
        return tr("отменена оператором");
    if (reason == QLatin1String("expired"))
        return tr("срок кампании истёк");
    if (reason == QLatin1String("every job ended"))
        return QString(); // the state says it
    return peer_text::escaped(reason);
}

// What the campaign does to each unit, in the window's language.
QString Fleet_controller::steps_text(const Fleet_summary &s)
{
    // Without a recipe there is nothing to word here, so the steps text that came with the summary
    // is used.
    if (!s.recipe)
        return s.steps;
    const Provision_recipe &r = *s.recipe;
    QStringList parts;
    if (!r.firmware_version.isEmpty())
        parts << tr("прошивка %1").arg(r.firmware_version);
    // The stream decides whether the template is mentioned, while the file gives the name shown,
    // without its folders. The patch below works the same way.
    if (!r.template_stream.isEmpty())
        parts << tr("шаблон настроек %1").arg(QFileInfo(r.template_file).fileName());
    if (!r.patch_stream.isEmpty())
        parts << tr("изменение настроек %1").arg(QFileInfo(r.patch_file).fileName());
    if (r.can_update == Provision_recipe::Can_update::latest)
        parts << tr("CAN: последняя версия");
    else if (r.can_update == Provision_recipe::Can_update::version)
        parts << tr("CAN: версия %1").arg(r.can_version);
    if (!r.checks.isEmpty())
        parts << tr("проверок: %1").arg(r.checks.size());
    // A recipe with firmware 1.2 and three checks reads "прошивка 1.2, проверок: 3"; one with none
    // of the parts above is shown as identification only.
    return parts.isEmpty() ? tr("только опознание") : parts.join(QStringLiteral(", "));
}

// Queries the store on each call with a campaign selected, be it from a refresh, a change of
// selection or a change of language.
void Fleet_controller::show_jobs()
{
    const int index = selected_campaign();
    if (index < 0 || !fleet_store) {
        job_list.clear();
        job_model->setRowCount(0);
        return;
    }
    const qint64 id = summary_list[index].id;
    QString error;
    if (std::optional<QList<Fleet_job>> read = fleet_store->jobs(id, &error)) {
        job_list = *read;
    } else {
        store_error = error;
        // After a failed read the old rows may stay only if they belong to this same campaign;
        // otherwise one campaign's units would appear under another.
        if (id != shown_campaign)
            job_list.clear();
    }
    // Recorded after a failed read too, because job_list now stands for this campaign, if only as
    // an empty list.
    shown_campaign = id;
    for (int row = 0; row < job_list.size(); ++row) {
        const Fleet_job &job = job_list[row];
        // The step says where a job is, or where it stopped; a done one has none to show.
        const bool step_matters = job.state != Fleet_job_state::done &&
                                  job.state != Fleet_job_state::skipped && job.attempts > 0;
        // A job without a unit id is shown by its target. Waves count from 0 in the store's data
        // and from 1 on the page, so wave 0 is shown as 1.
        set_row(*job_model, row,
                {peer_text::escaped(job.unit_id.isEmpty() ? job.target : job.unit_id),
                 peer_text::escaped(job.imei), QString::number(job.wave + 1),
                 Fleet_history_dialog::state_words(job.state), QString::number(job.attempts),
                 peer_text::escaped(job.worker), step_matters ? step_words(job.step) : QString(),
                 peer_text::escaped(job.reason)});
    }
    // Keeps the table as long as job_list, since show_history uses the clicked row as an index
    // into it.
    job_model->setRowCount(int(job_list.size()));
}

void Fleet_controller::update_buttons()
{
    const int index = selected_campaign();
    // With no campaign selected the state is taken as finished, which enables none of the three
    // buttons. An active campaign can be paused or cancelled, a paused one resumed or cancelled.
    const Fleet_campaign_state state =
        index < 0 ? Fleet_campaign_state::finished : summary_list[index].state;
    pause_button->setEnabled(state == Fleet_campaign_state::active);
    resume_button->setEnabled(state == Fleet_campaign_state::paused);
    cancel_button->setEnabled(state == Fleet_campaign_state::active ||
                               state == Fleet_campaign_state::paused);
}

// ---- acting on it

void Fleet_controller::pause_selected()
{
    control(int(Fleet_store::Control::pause));
}

void Fleet_controller::resume_selected()
{
    control(int(Fleet_store::Control::resume));
}

void Fleet_controller::cancel_selected()
{
    const int index = selected_campaign();
    // The index is tested first because the question's text already reads the campaign's name from
    // summary_list.
    if (index < 0 ||
        !dialogs().question(view_page, tr("Парк"),
                             tr("Отменить кампанию «%1»? Задания, которые ещё не начаты, будут "
                                "отменены; идущие остановятся на следующем шаге. Отмену нельзя "
                                "вернуть.")
                                 .arg(summary_list[index].name)))
        return;
    control(int(Fleet_store::Control::cancel));
}

// Takes the order as the number of a Fleet_store::Control value and casts it back, so callers must
// pass nothing else.
void Fleet_controller::control(int what)
{
    const int index = selected_campaign();
    if (index < 0 || !fleet_store)
        return;
    QString why;
    const Fleet_store::Control_result result =
        fleet_store->control(summary_list[index].name, Fleet_store::Control(what), &why);
    // These three results are reported with the store's reason; other results pass without a
    // message.
    if (result == Fleet_store::Control_result::failed ||
        result == Fleet_store::Control_result::no_such_campaign ||
        result == Fleet_store::Control_result::not_now)
        dialogs().warning(view_page, tr("Парк"), tr("Не выполнено: %1").arg(why));
    // Reads again whatever the result, so the page shows the campaign's state in the store without
    // waiting for the timer.
    refresh();
}

void Fleet_controller::show_history(int job_row)
{
    // The row comes from the view and is checked against job_list before it is used as an index.
    if (job_row < 0 || job_row >= job_list.size() || !fleet_store)
        return;
    const Fleet_job &job = job_list[job_row];
    QString error;
    // Attempts are read from the store when asked for and are not kept, so each opening shows the
    // history as it is then.
    const std::optional<QList<Fleet_attempt>> attempts = fleet_store->attempts(job.id, &error);
    if (!attempts) {
        dialogs().warning(view_page, tr("Парк"), tr("История не прочитана: %1").arg(error));
        return;
    }
    auto *dialog = new Fleet_history_dialog(job, *attempts, view_page);
    // The dialog deletes itself when closed, so nothing here has to. open() returns at once, and
    // the page goes on refreshing behind the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    history_dialog = dialog;
    dialog->open();
}
