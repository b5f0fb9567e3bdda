#include "can_update_flow.h"

#include "canlog_service.h"
#include "program_settings.h"
#include "work_queue.h"


namespace
{

constexpr int request_count = 5;

} // namespace

Can_update_flow::Can_update_flow(QObject *parent)
    : QObject(parent), from_exchange(new Work_queue)
{
    from_exchange->setParent(this);
}

Can_update_flow::~Can_update_flow()
{
    if (!exchange.joinable())
        return;
    loader->cancel();
    exchange.join();
    // Everything the exchange's thread did is seen through the lock before the loader goes.
    std::lock_guard<std::mutex> guard(result_mutex);
    loader.reset();
}

bool Can_update_flow::start(const TCan_boot_inf &info, const Program_settings &settings,
                            const Canlog_timing &timing, const Can_firmware_choice &choice)
{
    if (exchange.joinable())
        return false;
    loader = std::make_unique<Can_loader>(Canlog_service::from_settings(settings), timing);
    loader->set_credentials(settings.canlog_login, settings.canlog_password);
    Can_loader *const client = loader.get();
    // The entry of the service's list with the version asked for; none (or a list only):
    // the choice is cancelled, and the file is not asked for.
    if (choice.kind == Can_firmware_choice::Kind::version)
        loader->set_chooser([client, wanted = choice.version](const QStringList &) {
            const QVector<Can_firmware_entry> entries = client->firmware_list();
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i].version == wanted)
                    return std::optional<int>(i);
            return std::optional<int>();
        });
    // The exchange's thread reports through our own queue: the thread sanitizer cannot see the
    // order of Qt's (Debian's Qt is not instrumented).
    connect(
        client, &Can_loader::request_started, this,
        [this](int number) { from_exchange->post([this, number] { emit progress(number, 0); }); },
        Qt::DirectConnection);
    connect(
        client, &Can_loader::file_progress, this,
        [this](qint64 bytes) {
            from_exchange->post([this, bytes] { emit progress(request_count, bytes); });
        },
        Qt::DirectConnection);

    const bool choose = choice.kind != Can_firmware_choice::Kind::current;
    exchange = std::thread([this, client, info, choose] {
        QByteArray file;
        const auto outcome = Can_loader::Result(client->fetch_can_firmware(info, file, choose));
        QStringList names;
        for (const Can_firmware_entry &entry : client->firmware_list())
            names << entry.name;
        {
            std::lock_guard<std::mutex> guard(result_mutex);
            result = outcome;
            detail = client->detail();
            firmware = file;
            offered = names;
        }
        from_exchange->post([this] { on_thread_finished(); });
    });
    return true;
}

void Can_update_flow::cancel()
{
    if (exchange.joinable())
        loader->cancel();
}

void Can_update_flow::on_thread_finished()
{
    if (!exchange.joinable())
        return;
    exchange.join();
    Can_loader::Result outcome = Can_loader::CONNECTION_ERROR;
    Can_loader::Detail why = Can_loader::Detail::none;
    QByteArray file;
    QStringList names;
    {
        std::lock_guard<std::mutex> guard(result_mutex);
        outcome = result;
        why = detail;
        file = firmware;
        names = offered;
        firmware.clear();
        loader.reset();
    }
    emit finished(outcome, why, file, names);
}

QString Can_update_flow::result_text(Can_loader::Result outcome, Can_loader::Detail detail)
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
    }
    return QString();
}

QString Can_update_flow::request_text(int number)
{
    return tr("Сервер CAN-LOG: запрос %1 из %2").arg(number).arg(request_count);
}

QString Can_update_flow::file_text(qint64 bytes)
{
    return tr("Загрузка ПО CAN-процессора с сервера CAN-LOG: %1 байт").arg(bytes);
}

// The five requests share the way; the file, the longest part, fills the last fifth.
int Can_update_flow::progress_percent(int request, qint64 file_bytes)
{
    return 100 * (file_bytes > 0 ? request_count - 1 : request - 1) / request_count;
}
