#include "production_tile.h"

#include "peer_text.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace
{

// Colours that keep dark text readable; the sign before the words carries the same meaning.
const QString colour_idle = QStringLiteral("#e8e8e8");
const QString colour_ready = QStringLiteral("#fff2b3");
const QString colour_running = QStringLiteral("#cfe3ff");
const QString colour_passed = QStringLiteral("#c8f0c8");
const QString colour_failed = QStringLiteral("#ffc4c4");

// Minutes aren't folded into hours, and only the seconds are padded: 125000 ms is 125 s and gives
// "2:05", while an hour gives "60:00". Fractions of a second are dropped.
QString minutes_seconds(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The step a record names ("settings"), for the operator's words; nothing for a name unknown.
std::optional<Provision_step> step_named(const QString &name)
{
    // Relies on the steps being numbered from 0 without gaps, with count as the end marker and not
    // a step itself.
    for (int step = 0; step < int(Provision_step::count); ++step) {
        if (step_name(Provision_step(step)) == name)
            return Provision_step(step);
    }
    return std::nullopt;
}

} // namespace

Production_tile::Production_tile(int slot_number, const QString &name, QWidget *parent)
    : QFrame(parent), number(slot_number)
{
    setObjectName(QStringLiteral("ProductionTile%1").arg(number));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setToolTip(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(2);

    title = add_line(QStringLiteral("TileTitle"));
    // A stable path is long; its end tells the slots apart.
    title->setText(
        QStringLiteral("<b>%1</b> · %2")
            .arg(number)
            .arg(QFileInfo(name).fileName().isEmpty() ? name : QFileInfo(name).fileName()));
    title->setTextFormat(Qt::RichText);
    imei = add_line(QStringLiteral("TileImei"));
    step = add_line(QStringLiteral("TileStep"));
    step->setWordWrap(true);
    auto *progress_row = new QHBoxLayout;
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("TileProgress"));
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setMaximumHeight(14);
    progress->setTextVisible(false);
    elapsed = new QLabel(this);
    elapsed->setObjectName(QStringLiteral("TileElapsed"));
    elapsed->setMinimumWidth(elapsed->fontMetrics().horizontalAdvance(QStringLiteral("00:00")));
    progress_row->addWidget(progress, 1);
    progress_row->addWidget(elapsed);
    column->addLayout(progress_row);
    outcome = add_line(QStringLiteral("TileOutcome"));
    // A failure's reason is read, not guessed from a cut end: it wraps within the tile.
    outcome->setWordWrap(true);
    label = add_line(QStringLiteral("TileLabel"));
    label->setWordWrap(true);

    auto *buttons = new QHBoxLayout;
    action = new QPushButton(this);
    action->setObjectName(QStringLiteral("TileAction"));
    record = new QPushButton(this);
    record->setObjectName(QStringLiteral("TileRecord"));
    buttons->addWidget(action);
    buttons->addWidget(record);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(action, &QPushButton::clicked, this, &Production_tile::action_clicked);
    connect(record, &QPushButton::clicked, this, &Production_tile::record_wanted);

    show_slot(Station_slot::State::empty, false);
}

QLabel *Production_tile::add_line(const QString &object_name)
{
    auto *line = new QLabel(this);
    line->setObjectName(object_name);
    line->setTextFormat(Qt::PlainText);
    // Long reasons must not widen the tile past its column; the whole text is its tool tip.
    line->setMinimumWidth(1);
    // Ignored makes the layout disregard the text's own width, so the line takes whatever the
    // column offers.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout()->addWidget(line);
    return line;
}

void Production_tile::show_slot(Station_slot::State slot_state, bool removed_since_finish)
{
    if (slot_state == Station_slot::State::empty || slot_state == Station_slot::State::ready) {
        current_step.reset();
        unit_imei.clear();
        last_record.reset();
        store_error.clear();
        clock.invalidate();
        progress->setValue(0);
        elapsed->clear();
    }
    state = slot_state;
    removed = removed_since_finish;
    render();
}

void Production_tile::run_started()
{
    last_record.reset();
    current_step.reset();
    unit_imei.clear();
    store_error.clear();
    progress->setValue(0);
    clock.start();
    tick();
    state = Station_slot::State::running;
    render();
}

void Production_tile::show_step(Provision_step current)
{
    current_step = current;
    progress->setValue(0);
    render();
}

void Production_tile::show_imei(const QString &value)
{
    unit_imei = value;
    render();
}

// Skips render(), since no text depends on the percentage and transfers may report often.
void Production_tile::show_progress(int percent)
{
    if (progress->value() != percent)
        progress->setValue(percent);
}

void Production_tile::show_record(const Provision_record &finished)
{
    last_record = finished;
    if (!finished.imei.isEmpty())
        unit_imei = finished.imei;
    clock.invalidate();
    if (finished.started.isValid() && finished.finished.isValid())
        elapsed->setText(minutes_seconds(finished.started.msecsTo(finished.finished)));
    if (finished.ok)
        progress->setValue(100);
    render();
}

void Production_tile::show_store_error(const QString &reason)
{
    store_error = reason;
    render();
}

void Production_tile::tick()
{
    if (clock.isValid())
        elapsed->setText(minutes_seconds(clock.elapsed()));
}

void Production_tile::render()
{
    const bool finished =
        state == Station_slot::State::passed || state == Station_slot::State::failed;
    setAccessibleName(tr("Слот %1").arg(number));
    action->setText(state == Station_slot::State::failed ? tr("Повторить") : tr("Старт"));
    action->setAccessibleName(QStringLiteral("%1, %2").arg(action->text(), accessibleName()));
    action->setEnabled(state == Station_slot::State::ready ||
                       (state == Station_slot::State::failed && !removed));
    record->setText(tr("Запись…"));
    record->setAccessibleName(tr("Запись, слот %1").arg(number));
    record->setEnabled(last_record.has_value());
    progress->setAccessibleName(tr("Передача, слот %1").arg(number));
    elapsed->setAccessibleName(tr("Время, слот %1").arg(number));

    imei->setText(unit_imei.isEmpty() ? tr("IMEI: —") : tr("IMEI: %1").arg(peer_text::escaped(unit_imei)));
    if (finished) // the outcome stays until the next unit; the operator is told what to do
        step->setText(removed ? tr("Извлечено, ждёт следующего устройства")
                               : tr("Извлеките устройство"));
    else
        step->setText(current_step ? tr("Шаг: %1").arg(step_words(*current_step)) : QString());
    render_outcome();

    QString label_line;
    if (!store_error.isEmpty())
        label_line = tr("Запись не сохранена: %1").arg(peer_text::escaped(store_error));
    else if (last_record && last_record->ok && !last_record->label.isEmpty())
        // The label's IMEI beside the unit's, so that two labels are never swapped.
        label_line = tr("Этикетка: IMEI %1").arg(peer_text::escaped(last_record->imei));
    label->setText(label_line);
    label->setToolTip(last_record && store_error.isEmpty() ? last_record->label : label_line);
    for (QLabel *line : {imei, step, label})
        line->setAccessibleName(line->text());
}

void Production_tile::render_outcome()
{
    switch (state) {
    case Station_slot::State::empty:
        return set_outcome(QStringLiteral("○"), tr("Ожидание устройства"), colour_idle);
    case Station_slot::State::ready:
        return set_outcome(QStringLiteral("●"), tr("Устройство подключено, ждёт старта"),
                           colour_ready);
    case Station_slot::State::running:
        return set_outcome(QStringLiteral("▶"), tr("Идёт"), colour_running);
    case Station_slot::State::passed:
    case Station_slot::State::failed:
        break;
    }
    if (!last_record || last_record->ok)
        return set_outcome(QStringLiteral("✔"), tr("Годен"), colour_passed);
    set_outcome(QStringLiteral("✖"),
                tr("Брак: %1 — %2")
                    .arg(step_words(last_record->failed_step),
                         peer_text::escaped(reason_words(*last_record))),
                colour_failed);
}

void Production_tile::changeEvent(QEvent *event)
{
    // render() sets a style sheet, which itself raises a change event of another type; answering
    // only the language change keeps this from calling itself again.
    if (event->type() == QEvent::LanguageChange)
        render();
    QFrame::changeEvent(event);
}

QString Production_tile::outcome_text() const
{
    return outcome->text();
}

QString Production_tile::imei_text() const
{
    return imei->text();
}

QString Production_tile::step_text() const
{
    return step->text();
}

QString Production_tile::label_text() const
{
    return label->text();
}

QString Production_tile::step_words(const QString &name)
{
    const auto step = step_named(name);
    return step ? step_words(*step) : name;
}

QString Production_tile::reason_words(const Provision_record &record)
{
    return record.reason_words ? record.reason_words() : record.reason;
}

QString Production_tile::step_words(Provision_step step)
{
    // With no default branch, a compiler that checks enum switches can point out a step added
    // later without words.
    switch (step) {
    case Provision_step::connect:
        return tr("подключение");
    case Provision_step::identify:
        return tr("опознание");
    case Provision_step::firmware:
        return tr("прошивка");
    case Provision_step::settings:
        return tr("настройки");
    case Provision_step::can:
        return tr("CAN");
    case Provision_step::checks:
        return tr("проверки");
    case Provision_step::label:
        return tr("этикетка");
    case Provision_step::record:
    case Provision_step::count:
        break;
    }
    return tr("запись");
}

void Production_tile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && last_record)
        emit record_wanted();
    QFrame::mouseReleaseEvent(event);
}

void Production_tile::set_outcome(const QString &sign, const QString &words, const QString &colour)
{
    outcome->setText(QStringLiteral("%1 %2").arg(sign, words));
    outcome->setToolTip(outcome->text());
    outcome->setAccessibleName(outcome->text());
    // The selector names this tile alone, so the colour doesn't spread to the labels and buttons
    // inside it.
    setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(objectName(), colour));
}
