#include "can_update_flow.h"

#include "canlog_service.h"
#include "program_settings.h"

#include <QThread>

namespace
{

constexpr int request_count = 5;

} // namespace

Can_update_flow::Can_update_flow(QObject *parent) : QObject(parent) {}

Can_update_flow::~Can_update_flow()
{
    if (!thread)
        return;
    loader->cancel();
    thread->wait();
    delete thread;
    // Everything the exchange's thread did is seen through the lock before the loader goes.
    std::lock_guard<std::mutex> guard(result_mutex);
    loader.reset();
}

bool Can_update_flow::start(const TCan_boot_inf &info, const Program_settings &settings,
                            const Canlog_timing &timing, std::optional<int> version)
{
    if (thread)
        return false;
    loader = std::make_unique<Can_loader>(Canlog_service::from_settings(settings), timing);
    loader->set_credentials(settings.canlog_login, settings.canlog_password);
    Can_loader *const client = loader.get();
    if (version) // the entry of the service's list with that version; none: cancelled
        loader->set_chooser([client, wanted = *version](const QStringList &) -> std::optional<int> {
            const QVector<Can_firmware_entry> entries = client->firmware_list();
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i].version == wanted)
                    return i;
            return std::nullopt;
        });
    connect(
        loader.get(), &Can_loader::request_started, this,
        [this](int number) {
            emit progress(request_text(number), 100 * (number - 1) / request_count);
        },
        Qt::QueuedConnection);
    connect(
        loader.get(), &Can_loader::file_progress, this,
        [this](qint64 bytes) {
            emit progress(file_text(bytes), 100 * (request_count - 1) / request_count);
        },
        Qt::QueuedConnection);

    const bool choose = version.has_value();
    thread = QThread::create([this, client, info, choose] {
        QByteArray file;
        const int outcome = client->fetch_can_firmware(info, file, choose);
        std::lock_guard<std::mutex> guard(result_mutex);
        result = outcome;
        detail = client->detail();
        firmware = file;
    });
    connect(thread, &QThread::finished, this, &Can_update_flow::on_thread_finished,
            Qt::QueuedConnection);
    thread->start();
    return true;
}

void Can_update_flow::cancel()
{
    if (thread)
        loader->cancel();
}

void Can_update_flow::on_thread_finished()
{
    if (!thread)
        return;
    thread->wait();
    delete thread;
    thread = nullptr;
    int outcome = 0;
    Can_loader::Detail why = Can_loader::Detail::none;
    QByteArray file;
    {
        std::lock_guard<std::mutex> guard(result_mutex);
        outcome = result;
        why = detail;
        file = firmware;
        firmware.clear();
        loader.reset();
    }
    emit finished(outcome, file, result_text(outcome, why));
}

QString Can_update_flow::result_text(int outcome, Can_loader::Detail detail)
{
    switch (detail) {
    case Can_loader::Detail::credentials_too_long:
        return tr("Логин или пароль CAN-LOG (canlog/login, canlog/password) слишком длинный");
    case Can_loader::Detail::file_too_large:
        return tr("Файл ПО CAN-процессора больше, чем может принять устройство");
    case Can_loader::Detail::time_limit:
        return tr("Сервер CAN-LOG не завершил обмен за отведённое время");
    case Can_loader::Detail::not_configured:
        return tr("Не заданы адрес или логин сервера CAN-LOG (canlog/address, canlog/login)");
    case Can_loader::Detail::none:
        break;
    }
    switch (outcome) {
    case Can_loader::DOWNLOADED:
        return tr("Обновление ПО CAN-процессора загружено");
    // Each text names every cause the result stands for: the service does not say which.
    case Can_loader::AUTH_FAILED:
        return tr("Ошибка авторизации на сервере CAN-LOG или загрузки ПО: сервер не выдал ключ "
                  "авторизации либо прислал файл ПО меньше 2048 байт");
    case Can_loader::NO_SESSION:
        return tr("Сервер CAN-LOG не открыл сеанс: неправильный логин или пароль CAN-LOG либо "
                  "неизвестный серверу ID CAN-процессора");
    case Can_loader::CONNECTION_ERROR:
        return tr("Ошибка подключения к серверу CAN-LOG");
    case Can_loader::NO_UPDATES:
        return tr("Для данного процессора обновления отсутствуют");
    case Can_loader::REQUEST_TOO_LARGE:
        return tr("Ошибка памяти во время обновления");
    case Can_loader::CANCELLED:
        return tr("Обновление ПО CAN-процессора отменено");
    default:
        return QString();
    }
}

QString Can_update_flow::request_text(int number)
{
    return tr("Сервер CAN-LOG: запрос %1 из %2").arg(number).arg(request_count);
}

QString Can_update_flow::file_text(qint64 bytes)
{
    return tr("Загрузка ПО CAN-процессора с сервера CAN-LOG: %1 байт").arg(bytes);
}
