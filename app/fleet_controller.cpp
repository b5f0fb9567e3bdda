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
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    return view;
}

// Sets a row's texts, touching only the cells that changed: the view keeps its selection and
// scroll position while the store is read again.
void set_row(QStandardItemModel &model, int row, const QStringList &texts)
{
    if (row >= model.rowCount())
        model.setRowCount(row + 1);
    for (int column = 0; column < texts.size(); ++column) {
        QStandardItem *item = model.item(row, column);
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
    return name;
}

QString local_time(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                          : QString();
}

} // namespace

Fleet_controller::Fleet_controller(QWidget *page_parent, Dialogs dialogs, const Options &options,
                                   QObject *parent)
    : QObject(parent), dialogs_(std::move(dialogs)), options_(options)
{
    page_ = new QWidget(page_parent);
    page_->setObjectName(QStringLiteral("FleetPage"));
    page_->installEventFilter(this);
    build_page();
    timer_.setInterval(options_.refresh_ms);
    connect(&timer_, &QTimer::timeout, this, &Fleet_controller::refresh);
    retranslate();
}

Fleet_controller::~Fleet_controller() = default;

void Fleet_controller::build_page()
{
    auto *column = new QVBoxLayout(page_);
    auto *store_row = new QHBoxLayout;
    store_label_ = new QLabel(page_);
    store_label_->setObjectName(QStringLiteral("FleetStore"));
    store_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    refresh_label_ = new QLabel(page_);
    refresh_label_->setObjectName(QStringLiteral("FleetReadAt"));
    store_button_ = new QPushButton(page_);
    store_button_->setObjectName(QStringLiteral("FleetChooseStore"));
    store_row->addWidget(store_label_, 1);
    store_row->addWidget(refresh_label_);
    store_row->addWidget(store_button_);
    column->addLayout(store_row);

    campaign_model_ = new QStandardItemModel(0, campaign_columns, this);
    campaigns_ = table(page_, QStringLiteral("FleetCampaigns"), campaign_model_);
    campaigns_->setMaximumHeight(140);
    column->addWidget(campaigns_);

    auto *control_row = new QHBoxLayout;
    details_ = new QLabel(page_);
    details_->setObjectName(QStringLiteral("FleetCampaignDetails"));
    details_->setWordWrap(true);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pause_button_ = new QPushButton(page_);
    pause_button_->setObjectName(QStringLiteral("FleetPause"));
    resume_button_ = new QPushButton(page_);
    resume_button_->setObjectName(QStringLiteral("FleetResume"));
    cancel_button_ = new QPushButton(page_);
    cancel_button_->setObjectName(QStringLiteral("FleetCancel"));
    control_row->addWidget(details_, 1);
    control_row->addWidget(pause_button_);
    control_row->addWidget(resume_button_);
    control_row->addWidget(cancel_button_);
    column->addLayout(control_row);

    auto *lower = new QHBoxLayout;
    auto *failures_column = new QVBoxLayout;
    failures_title_ = new QLabel(page_);
    failures_ = new QListWidget(page_);
    failures_->setObjectName(QStringLiteral("FleetFailures"));
    failures_->setMaximumWidth(300);
    failures_title_->setBuddy(failures_);
    failures_column->addWidget(failures_title_);
    failures_column->addWidget(failures_, 1);
    auto *jobs_column = new QVBoxLayout;
    jobs_title_ = new QLabel(page_);
    job_model_ = new QStandardItemModel(0, job_columns, this);
    jobs_ = table(page_, QStringLiteral("FleetJobs"), job_model_);
    jobs_title_->setBuddy(jobs_);

    jobs_column->addWidget(jobs_title_);
    jobs_column->addWidget(jobs_, 1);
    lower->addLayout(failures_column, 1);
    lower->addLayout(jobs_column, 3);
    column->addLayout(lower, 1);

    // Reading order: the store, the campaigns, what to do with one, its failures, its units.
    QWidget::setTabOrder(store_button_, campaigns_);
    QWidget::setTabOrder(campaigns_, pause_button_);
    QWidget::setTabOrder(pause_button_, resume_button_);
    QWidget::setTabOrder(resume_button_, cancel_button_);
    QWidget::setTabOrder(cancel_button_, failures_);
    QWidget::setTabOrder(failures_, jobs_);

    connect(store_button_, &QPushButton::clicked, this, &Fleet_controller::choose_store);
    connect(pause_button_, &QPushButton::clicked, this, &Fleet_controller::pause_selected);
    connect(resume_button_, &QPushButton::clicked, this, &Fleet_controller::resume_selected);
    connect(cancel_button_, &QPushButton::clicked, this, &Fleet_controller::cancel_selected);
    connect(campaigns_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        show_campaign_details();
        show_jobs();
    });
    connect(jobs_, &QTableView::clicked, this,
            [this](const QModelIndex &index) { show_history(index.row()); });
    connect(jobs_, &QTableView::activated, this,
            [this](const QModelIndex &index) { show_history(index.row()); });
}

bool Fleet_controller::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == page_ && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void Fleet_controller::add_menu(QMenuBar *bar)
{
    menu_ = bar->addMenu(QString());
    menu_->setObjectName(QStringLiteral("FleetMenu"));
    show_action_ = menu_->addAction(QString(), this, &Fleet_controller::show_view);
    store_action_ = menu_->addAction(QString(), this, [this] {
        show_view();
        choose_store();
    });
    retranslate();
}

void Fleet_controller::show_view()
{
    if (auto *stack = qobject_cast<QStackedWidget *>(page_->parentWidget()))
        stack->setCurrentWidget(page_);
    if (!store_ && QFileInfo::exists(Provision_store::default_location()))
        open_store(Provision_store::default_location());
}

void Fleet_controller::retranslate()
{
    if (menu_) {
        menu_->setTitle(tr("Парк"));
        show_action_->setText(tr("Показать парк"));
        store_action_->setText(tr("Открыть хранилище…"));
    }
    store_button_->setText(tr("Открыть хранилище…"));
    pause_button_->setText(tr("Пауза"));
    resume_button_->setText(tr("Продолжить"));
    cancel_button_->setText(tr("Отменить кампанию"));
    for (QPushButton *button : {store_button_, pause_button_, resume_button_, cancel_button_})
        button->setAccessibleName(button->text());
    failures_title_->setText(tr("Ошибки по причинам"));
    jobs_title_->setText(tr("Устройства кампании (история — по щелчку)"));
    campaigns_->setAccessibleName(tr("Кампании"));
    failures_->setAccessibleName(failures_title_->text());
    jobs_->setAccessibleName(tr("Устройства кампании"));
    campaign_model_->setHorizontalHeaderLabels(
        {tr("Кампания"), tr("Состояние"), tr("Волна"), tr("Готово"), tr("Пропущено"),
         tr("Ожидают"), tr("Идут"), tr("Ошибка"), tr("Истекло"), tr("Отменено"),
         tr("Истекает")});
    job_model_->setHorizontalHeaderLabels({tr("Устройство"), tr("IMEI"), tr("Волна"),
                                           tr("Состояние"), tr("Попытки"), tr("Работник"),
                                           tr("Шаг"), tr("Причина")});
    size_job_columns();
    show_campaigns();
    show_campaign_details();
    show_jobs();
}

// Each column as wide as its title or the widest text it holds, whichever is wider; the
// reason takes the rest.
void Fleet_controller::size_job_columns()
{
    const QFontMetrics cells = jobs_->fontMetrics();
    const QFontMetrics titles = jobs_->horizontalHeader()->fontMetrics();
    const QList<QPair<int, QString>> widest = {
        {job_unit, QStringLiteral("000000000")},       {job_imei, QStringLiteral("860000000000000")},
        {job_wave, QStringLiteral("00")},
        {job_state, Fleet_history_dialog::state_words(Fleet_job_state::skipped)},
        {job_attempts, QStringLiteral("00")},          {job_worker, QStringLiteral("depot-pc-00")},
        {job_step, Production_tile::step_words(Provision_step::connect)}};
    for (const auto &[index, text] : widest)
        jobs_->setColumnWidth(
            index, std::max(cells.horizontalAdvance(text),
                            titles.horizontalAdvance(job_model_->headerData(index, Qt::Horizontal)
                                                         .toString())) +
                       20);
}

// ---- reading the store

bool Fleet_controller::open_store(const QString &location)
{
    const QString title = tr("Парк");
    if (!Store_location::is_address(location) && !QFileInfo::exists(location)) {
        dialogs_().warning(page_, title, tr("Хранилища %1 нет: кампании добавляет команда "
                                            "configurator-cli fleet add.")
                                             .arg(location));
        return false;
    }
    QString error;
    std::unique_ptr<Fleet_store> opened = Fleet_store::open(location, &error);
    if (!opened) {
        dialogs_().critical(page_, title, tr("Хранилище недоступно: %1").arg(error));
        return false;
    }
    store_ = std::move(opened);
    summaries_.clear();
    job_list_.clear();
    shown_campaign_ = 0;
    campaign_model_->setRowCount(0);
    job_model_->setRowCount(0);
    refresh();
    timer_.start();
    return true;
}

void Fleet_controller::choose_store()
{
    const std::optional<QString> location = dialogs_().ask_text(
        page_, tr("Парк"),
        tr("Файл SQLite или адрес postgresql://пользователь@сервер:порт/база (пароль лучше "
           "держать в ~/.pgpass):"),
        Provision_store::default_location());
    if (location && !location->trimmed().isEmpty())
        open_store(location->trimmed());
}

void Fleet_controller::refresh()
{
    if (!store_)
        return;
    QString error;
    std::optional<QList<Fleet_summary>> read =
        store_->sweep(&error) ? store_->summaries(QString(), &error) : std::nullopt;
    if (!read && store_->reconnect(nullptr))
        read = store_->summaries(QString(), &error);
    store_error_ = read ? QString() : error;
    if (read) {
        summaries_ = *read;
        read_at_ = QDateTime::currentDateTime();
    }
    show_campaigns();
    show_campaign_details();
    show_jobs();
    emit refreshed();
}

// ---- showing it

void Fleet_controller::show_campaigns()
{
    store_label_->setText(store_ ? tr("Хранилище: %1").arg(store_->description())
                                 : tr("Хранилище не открыто"));
    refresh_label_->setText(!store_error_.isEmpty()
                                ? tr("Хранилище недоступно (показано прочитанное в %1): %2")
                                      .arg(read_at_.toString(QStringLiteral("HH:mm:ss")),
                                           store_error_)
                            : read_at_.isValid()
                                ? tr("Прочитано в %1").arg(read_at_.toString(QStringLiteral("HH:mm:ss")))
                                : QString());
    const QString state_names[] = {tr("идёт"), tr("приостановлена"), tr("отменена"),
                                   tr("истекла"), tr("завершена")};
    for (int row = 0; row < summaries_.size(); ++row) {
        const Fleet_summary &s = summaries_[row];
        set_row(*campaign_model_, row,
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
    campaign_model_->setRowCount(int(summaries_.size()));
    if (!summaries_.isEmpty() && !campaigns_->currentIndex().isValid())
        campaigns_->selectRow(0);
    campaigns_->resizeColumnsToContents();
    update_buttons();
}

int Fleet_controller::selected_campaign() const
{
    const int row = campaigns_->currentIndex().row();
    return row >= 0 && row < summaries_.size() ? row : -1;
}

void Fleet_controller::show_campaign_details()
{
    failures_->clear();
    const int index = selected_campaign();
    if (index < 0) {
        details_->setText(store_ ? tr("В хранилище нет кампаний.") : QString());
        return;
    }
    const Fleet_summary &s = summaries_[index];
    QStringList waves;
    for (int i = 0; i < s.waves.size(); ++i) {
        const Fleet_summary::Wave &w = s.waves[i];
        waves << (w.open ? tr("%1 (%2): готово %3 из %4, ошибок %5")
                               .arg(i + 1)
                               .arg(w.size)
                               .arg(w.done)
                               .arg(w.jobs)
                               .arg(w.failed)
                         : tr("%1 (%2): ждёт; устройств: %3").arg(i + 1).arg(w.size).arg(w.jobs));
    }
    QString text = tr("Тип устройства %1; %2; %3.")
                       .arg(s.unit_type)
                       .arg(steps_text(s), s.all_units
                                               ? tr("все устройства сервера (пока %1)").arg(s.targets)
                                               : tr("устройств: %1").arg(s.targets));
    text += QLatin1Char(' ') + tr("Волны: %1.").arg(waves.join(QStringLiteral("; ")));
    if (s.stop.given())
        text += QLatin1Char(' ') + tr("Правило остановки: %1.").arg(s.stop.text());
    if (const QString why = state_reason_words(s.state_reason); !why.isEmpty())
        text += QLatin1Char(' ') + tr("Состояние: %1.").arg(why);
    details_->setText(text);
    for (const auto &[reason, count] : s.failures)
        failures_->addItem(tr("%1 — %2").arg(count).arg(peer_text::escaped(reason)));
    if (s.failures.isEmpty())
        failures_->addItem(tr("Ошибок нет"));
}

// Why a campaign is in its state, as the store words it for every front end, in the window's
// language; a text of another form is shown as it is.
QString Fleet_controller::state_reason_words(const QString &reason)
{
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
    if (!s.recipe)
        return s.steps;
    const Provision_recipe &r = *s.recipe;
    QStringList parts;
    if (!r.firmware_version.isEmpty())
        parts << tr("прошивка %1").arg(r.firmware_version);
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
    return parts.isEmpty() ? tr("только опознание") : parts.join(QStringLiteral(", "));
}

void Fleet_controller::show_jobs()
{
    const int index = selected_campaign();
    if (index < 0 || !store_) {
        job_list_.clear();
        job_model_->setRowCount(0);
        return;
    }
    const qint64 id = summaries_[index].id;
    QString error;
    if (std::optional<QList<Fleet_job>> read = store_->jobs(id, &error)) {
        job_list_ = *read;
    } else {
        store_error_ = error;
        if (id != shown_campaign_)
            job_list_.clear();
    }
    shown_campaign_ = id;
    for (int row = 0; row < job_list_.size(); ++row) {
        const Fleet_job &job = job_list_[row];
        // The step says where a job is, or where it stopped; a done one has none to show.
        const bool step_matters = job.state != Fleet_job_state::done &&
                                  job.state != Fleet_job_state::skipped && job.attempts > 0;
        set_row(*job_model_, row,
                {peer_text::escaped(job.unit_id.isEmpty() ? job.target : job.unit_id),
                 peer_text::escaped(job.imei), QString::number(job.wave + 1),
                 Fleet_history_dialog::state_words(job.state), QString::number(job.attempts),
                 peer_text::escaped(job.worker), step_matters ? step_words(job.step) : QString(),
                 peer_text::escaped(job.reason)});
    }
    job_model_->setRowCount(int(job_list_.size()));
}

void Fleet_controller::update_buttons()
{
    const int index = selected_campaign();
    const Fleet_campaign_state state =
        index < 0 ? Fleet_campaign_state::finished : summaries_[index].state;
    pause_button_->setEnabled(state == Fleet_campaign_state::active);
    resume_button_->setEnabled(state == Fleet_campaign_state::paused);
    cancel_button_->setEnabled(state == Fleet_campaign_state::active ||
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
    if (index < 0 ||
        !dialogs_().question(page_, tr("Парк"),
                             tr("Отменить кампанию «%1»? Задания, которые ещё не начаты, будут "
                                "отменены; идущие остановятся на следующем шаге. Отмену нельзя "
                                "вернуть.")
                                 .arg(summaries_[index].name)))
        return;
    control(int(Fleet_store::Control::cancel));
}

void Fleet_controller::control(int what)
{
    const int index = selected_campaign();
    if (index < 0 || !store_)
        return;
    QString why;
    const Fleet_store::Control_result result =
        store_->control(summaries_[index].name, Fleet_store::Control(what), &why);
    if (result == Fleet_store::Control_result::failed ||
        result == Fleet_store::Control_result::no_such_campaign ||
        result == Fleet_store::Control_result::not_now)
        dialogs_().warning(page_, tr("Парк"), tr("Не выполнено: %1").arg(why));
    refresh();
}

void Fleet_controller::show_history(int job_row)
{
    if (job_row < 0 || job_row >= job_list_.size() || !store_)
        return;
    const Fleet_job &job = job_list_[job_row];
    QString error;
    const std::optional<QList<Fleet_attempt>> attempts = store_->attempts(job.id, &error);
    if (!attempts) {
        dialogs_().warning(page_, tr("Парк"), tr("История не прочитана: %1").arg(error));
        return;
    }
    auto *dialog = new Fleet_history_dialog(job, *attempts, page_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    history_ = dialog;
    dialog->open();
}
