#include "can_update_outcome.h"

#include "can_update_flow.h"

#include <QCoreApplication>

namespace
{

QString text(const char *source)
{
    return QCoreApplication::translate("Can_update_outcome", source);
}

int minutes(int ms)
{
    return (ms + 59999) / 60000;
}

// The words of the unit's request that ended the update: the worker's, or the guard's.
QString link_text(const Outcome &link)
{
    return link.reason.isEmpty() ? describe(link) : link.reason;
}

} // namespace

QString describe(const Can_update_outcome &outcome)
{
    using R = Can_update_result;
    switch (outcome.result) {
    case R::done:
        return text(
            QT_TRANSLATE_NOOP("Can_update_outcome", "Обновление ПО CAN-процессора завершено"));
    case R::listed:
        return text(QT_TRANSLATE_NOOP("Can_update_outcome",
                                      "Список ПО CAN-процессора получен с сервера CAN-LOG"));
    case R::refused:
        return outcome.reason;
    case R::info_not_read:
    case R::upload_failed:
    case R::link_lost:
        return link_text(outcome.link);
    case R::fetch_failed:
        return Can_update_flow::result_text(outcome.fetch, outcome.detail);
    case R::version_not_offered:
        return text(QT_TRANSLATE_NOOP("Can_update_outcome",
                                      "Версии %1 нет в списке ПО сервера CAN-LOG для этого "
                                      "CAN-процессора (%2)"))
            .arg(outcome.version)
            .arg(outcome.offered.join(QStringLiteral(", ")));
    case R::declined:
        return Can_update_flow::result_text(Can_loader::CANCELLED);
    case R::stale:
        return text(QT_TRANSLATE_NOOP("Can_update_outcome",
                                      "CAN-процессор показывает 100 % прошлого обновления: "
                                      "принял ли он новое ПО, неизвестно"));
    case R::no_progress:
        return text(
            QT_TRANSLATE_NOOP("Can_update_outcome", "CAN-процессор не сообщает о ходе обновления"));
    case R::not_finished:
        return text(QT_TRANSLATE_NOOP("Can_update_outcome",
                                      "CAN-процессор не завершил обновление за %1 мин"))
            .arg(minutes(outcome.bound_ms));
    case R::timed_out:
        if (outcome.stage == Can_update_stage::fetching)
            return Can_update_flow::result_text(Can_loader::CONNECTION_ERROR,
                                                Can_loader::Detail::time_limit);
        return link_text(outcome.link);
    case R::deadline_passed:
        return text(QT_TRANSLATE_NOOP("Can_update_outcome",
                                      "Обновление ПО CAN-процессора не завершилось за %1 мин"))
            .arg(minutes(outcome.bound_ms));
    case R::stopped:
        if (outcome.uploaded)
            return text(QT_TRANSLATE_NOOP("Can_update_outcome",
                                          "ПО CAN-процессора передано на устройство, его "
                                          "обновление не отслежено"));
        return Can_update_flow::result_text(Can_loader::CANCELLED);
    }
    return QString();
}
