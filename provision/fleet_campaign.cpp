/*
 * Turns the text of a campaign's INI file into a checked Fleet_campaign, and does the arithmetic
 * on it that the store relies on: where a wave ends, how long a retry waits, when the campaign
 * expires. load() fetches the bytes and read() parses them; a Campaign_reader then walks the
 * sections in a fixed order, as the waves are checked against targets already read. Mistakes
 * collect in the shared Recipe_reader instead of ending the walk, and its finish() decides at the
 * end whether a campaign comes out.
 */
#include "fleet_campaign.h"

#include "recipe_ini.h"
#include "recipe_reader.h"
#include "user_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int max_name_length = 64;
constexpr int max_parallel = 64;
constexpr int max_retries = 10;
constexpr int max_lease_s = 3600;
constexpr qint64 max_target_file_size = 4 * 1024 * 1024;
constexpr int max_targets = 100000;
// Ten years of 365 days, 315360000 seconds. duration_s() refuses more, so 3650d passes and 3651d
// does not.
constexpr double max_duration_s = 10.0 * 365 * 24 * 3600;

// The sections and keys a campaign may hold. Five sections are copied from the recipe's own form,
// so a key added to one of them there is accepted here too; the recipe's other sections are left
// out, and the campaign's own five are added with their keys.
Recipe_reader::Form campaign_form()
{
    Recipe_reader::Form form;
    for (const Recipe_reader::Section_keys &s : Recipe_reader::recipe_form())
        if (s.section == QLatin1String("unit") || s.section == QLatin1String("firmware") ||
            s.section == QLatin1String("settings") || s.section == QLatin1String("can") ||
            s.section == QLatin1String("checks"))
            form << s;
    form << Recipe_reader::Section_keys{QStringLiteral("campaign"),
                                        {QStringLiteral("name"), QStringLiteral("expires")}}
         << Recipe_reader::Section_keys{QStringLiteral("targets"), {QStringLiteral("units")}}
         << Recipe_reader::Section_keys{QStringLiteral("waves"), {QStringLiteral("sizes")}}
         << Recipe_reader::Section_keys{QStringLiteral("stop"), {QStringLiteral("failures")}}
         << Recipe_reader::Section_keys{QStringLiteral("run"),
                                        {QStringLiteral("parallel"), QStringLiteral("retries"),
                                         QStringLiteral("backoff"), QStringLiteral("lease")}};
    return form;
}

// "90", "1.5", "30s", "10m", "36h", "14d": seconds.
std::optional<double> duration_s(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9}(?:\\.\\d{1,3})?)\\s*([smhd]?)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString unit = m.captured(2);
    // Without a unit letter the text counts as seconds: 90 gives 90, 1.5h gives 1.5 * 3600 = 5400.
    const double scale = unit == QLatin1String("m")   ? 60
                         : unit == QLatin1String("h") ? 3600
                         : unit == QLatin1String("d") ? 86400
                                                      : 1;
    const double seconds = m.captured(1).toDouble() * scale;
    if (seconds > max_duration_s)
        return std::nullopt;
    return seconds;
}

// "2026-12-31", "2026-12-31T18:00[:SS]", local time unless it ends in Z or +HH:MM.
QDateTime moment(const QString &text)
{
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression at(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2})?(Z|[+-]\\d{2}:\\d{2})?$"));
    if (day.match(text).hasMatch()) {
        // A day alone means its first moment in local time, so 2026-12-31 expires as that day
        // begins, not as it ends. The pattern lets 2026-02-30 through; isValid() stops it.
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? date.startOfDay() : QDateTime();
    }
    if (!at.match(text).hasMatch())
        return QDateTime();
    // The pattern allows a blank between date and time, which is turned into the T of the ISO form
    // before parsing. An impossible time such as 25:00 matches the pattern but gives an invalid
    // QDateTime, which the caller tests.
    return QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')),
                                 Qt::ISODate);
}

bool is_name(const QString &name)
{
    // With Unicode properties \w takes letters of other alphabets, Cyrillic among them, not just
    // ASCII.
    static const QRegularExpression form(QStringLiteral("^[\\w.:-][\\w .:-]*$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    // The pattern alone would let a name begin with a hyphen or end in a blank, hence the two
    // tests after it. An empty name fails the pattern, which needs one character.
    return name.size() <= max_name_length && form.match(name).hasMatch() &&
           !name.startsWith(QLatin1Char('-')) && !name.endsWith(QLatin1Char(' '));
}

// Reads a campaign: the recipe's steps through the recipe's own reader, then the campaign's
// sections with the same error lines, in the language installed.
class Campaign_reader
{
    Q_DECLARE_TR_FUNCTIONS(Campaign_reader)

public:
    Campaign_reader(const QString &path, const Recipe_ini &file, const QString &text)
        : ini(file), reader(path, ini, campaign_form())
    {
        campaign.source = text;
    }

    // Each section is read even after a mistake in an earlier one, so that one run reports the
    // errors of them all. read_targets() must come before read_waves(), whose check needs the
    // number of targets or the `all` flag.
    std::optional<Fleet_campaign> read(QString *error)
    {
        reader.read_steps();
        read_campaign();
        read_targets();
        read_waves();
        read_stop();
        read_run();
        if (!reader.finish(error))
            return std::nullopt;
        campaign.recipe = reader.recipe();
        campaign.path = campaign.recipe.path;
        campaign.recipe.parallel = campaign.parallel;
        campaign.recipe.retries = campaign.retries;
        return campaign;
    }

private:
    void read_campaign()
    {
        const QString section = QStringLiteral("campaign");
        const Recipe_ini::Entry *name = reader.find(section, QStringLiteral("name"));
        if (!name && !reader.given(section, QStringLiteral("name")))
            reader.fail(reader.section_line(section), section, QStringLiteral("name"),
                         tr("не задан: у каждой кампании своё имя"));
        else if (name && !is_name(name->value))
            reader.fail(*name, tr("принимает до %1 букв, цифр, пробелов и . _ - :, а не «%2»")
                                    .arg(max_name_length)
                                    .arg(name->value));
        else if (name)
            campaign.name = name->value;
        if (const Recipe_ini::Entry *expires = reader.find(section, QStringLiteral("expires")))
            read_expires(*expires);
    }

    void read_expires(const Recipe_ini::Entry &e)
    {
        // A duration is tried first; its pattern has no hyphen, so a date cannot be mistaken for
        // one. A zero such as 0d fails the test here, then fails moment() too, and ends in the
        // error below.
        if (const std::optional<double> after = duration_s(e.value); after && *after > 0) {
            campaign.expires_after_s = *after;
            return;
        }
        const QDateTime at = moment(e.value);
        if (!at.isValid()) {
            reader.fail(e, tr("принимает дату и время (YYYY-MM-DD[THH:MM[:SS]], местное время, "
                               "если в конце нет Z или +HH:MM) или длительность (30m, 36h, 14d), "
                               "а не «%1»")
                                .arg(e.value));
            return;
        }
        if (at <= QDateTime::currentDateTimeUtc()) {
            reader.fail(e, tr("%1 уже в прошлом").arg(e.value));
            return;
        }
        campaign.expires_at = at.toUTC();
    }

    void read_targets()
    {
        const QString section = QStringLiteral("targets");
        const Recipe_ini::Entry *units = reader.find(section, QStringLiteral("units"));
        if (!units) {
            if (!reader.given(section, QStringLiteral("units")))
                reader.fail(reader.section_line(section), section, QStringLiteral("units"),
                             tr("не задан: all, номера устройств на сервере или IMEI через "
                                "запятую или @ФАЙЛ, по одному в строке"));
            return;
        }
        if (units->value == QLatin1String("all")) {
            campaign.all_units = true;
            return;
        }
        if (units->value.startsWith(QLatin1Char('@')))
            return read_target_file(*units);
        QHash<QString, int> seen;
        for (const QString &item : Recipe_reader::list_items(units->value))
            if (!take_target(*units, item, QString(), seen))
                return;
    }

    // One id or IMEI a line; blank lines and lines starting with '#' do not count.
    void read_target_file(const Recipe_ini::Entry &e)
    {
        const QString path = reader.absolute(e.value.mid(1).trimmed());
        QByteArray bytes;
        if (const User_file::Problem problem = User_file::read(path, max_target_file_size, bytes);
            problem != User_file::Problem::none) {
            reader.fail(e, Recipe_reader::file_problem(problem, path));
            return;
        }
        QHash<QString, int> seen;
        // trimmed() below also takes off the carriage return of a CRLF file. Blank and comment
        // lines still advance `n`, so the line number in an error is the one an editor shows.
        const QList<QByteArray> lines = bytes.split('\n');
        for (int n = 0; n < lines.size(); ++n) {
            const QString line = QString::fromUtf8(lines[n]).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QString where =
                QStringLiteral("%1:%2: ").arg(QDir::toNativeSeparators(path)).arg(n + 1);
            if (!take_target(e, line, where, seen))
                return;
        }
        if (campaign.targets.isEmpty())
            reader.fail(e, tr("%1 не называет ни одного устройства")
                                .arg(QDir::toNativeSeparators(path)));
    }

    // Stops at the first wrong item: a file of ten thousand lines gives one line of error.
    bool take_target(const Recipe_ini::Entry &e, const QString &item, const QString &where,
                     QHash<QString, int> &seen)
    {
        // One test covers both kinds of target: an IMEI is fifteen digits, which is also a
        // well-formed unit id.
        if (!Fleet_campaign::is_unit_id(item)) {
            reader.fail(e, tr("%1«%2» — не номер устройства на сервере (от 1 до 15 печатных "
                               "символов, без пробелов и запятых) и не IMEI")
                                .arg(where, printable(item)));
            return false;
        }
        // fleet_jobs has a unique pair of campaign and target, so a repeat let through here would
        // make Fleet_store::add() fail as a whole.
        if (seen.contains(item)) {
            reader.fail(e, tr("%1%2 назван дважды").arg(where, item));
            return false;
        }
        // Tested before the append, so the 100000th target is taken and the next one refused.
        if (campaign.targets.size() >= max_targets) {
            reader.fail(e, tr("больше %1 устройств").arg(max_targets));
            return false;
        }
        seen.insert(item, campaign.targets.size());
        campaign.targets << item;
        return true;
    }

    // A wrong target is quoted without its control characters.
    static QString printable(const QString &text)
    {
        QString shown;
        for (const QChar c : text.left(40))
            shown += c.isPrint() ? QString(c) : QStringLiteral("?");
        return shown;
    }

    void read_waves()
    {
        const Recipe_ini::Entry *sizes = reader.find(QStringLiteral("waves"), QStringLiteral("sizes"));
        if (!sizes) {
            campaign.waves = {Fleet_campaign::Wave{true, 100, QStringLiteral("100%")}};
            return;
        }
        QList<Fleet_campaign::Wave> waves;
        static const QRegularExpression count(QStringLiteral("^\\d{1,6}$"));
        static const QRegularExpression share(QStringLiteral("^(\\d{1,3}(?:\\.\\d{1,2})?)\\s*%$"));
        for (const QString &item : Recipe_reader::list_items(sizes->value)) {
            Fleet_campaign::Wave wave;
            wave.text = item;
            // Six digits at most keep toInt() in range. A bare 0 fails here and, having no % sign,
            // fails the share pattern too.
            if (count.match(item).hasMatch() && item.toInt() > 0) {
                wave.value = item.toInt();
            } else if (const QRegularExpressionMatch m = share.match(item);
                       m.hasMatch() && m.captured(1).toDouble() > 0 &&
                       m.captured(1).toDouble() <= 100) {
                wave.percent = true;
                wave.value = m.captured(1).toDouble();
            } else {
                reader.fail(*sizes, tr("принимает доли целей по волнам нарастающим итогом, "
                                        "каждую числом устройств или в процентах, через запятую "
                                        "(1, 5%, 25%, 100%), а не «%1»")
                                         .arg(item));
                return;
            }
            waves << wave;
        }
        check_waves(*sizes, waves);
        campaign.waves = waves;
    }

    // Each wave takes more than the one before it, and the last takes every target. Counts
    // and shares are compared on the target list; with `all` only like with like.
    void check_waves(const Recipe_ini::Entry &e, const QList<Fleet_campaign::Wave> &waves)
    {
        // The last wave has to be written as 100%. A count is refused there even when it equals
        // the number of targets.
        if (!waves.last().percent || waves.last().value != 100) {
            reader.fail(e, tr("последняя волна — 100%: у каждой цели есть волна"));
            return;
        }
        const int total = int(campaign.targets.size());
        for (int i = 1; i < waves.size(); ++i) {
            const Fleet_campaign::Wave &a = waves[i - 1], &b = waves[i];
            // Two counts or two percentages are compared as written. A count beside a percentage
            // is compared by what each covers: 10, 50%, 100% fails for 20 targets (10 and 10) and
            // passes for 40 (10 and 20). With `all` the number of targets is not known yet, so a
            // mixed pair is accepted.
            const bool more =
                a.percent == b.percent ? b.value > a.value
                : campaign.all_units
                    ? true
                    : Fleet_campaign::wave_end(waves, i, total) >
                          Fleet_campaign::wave_end(waves, i - 1, total);
            if (!more) {
                reader.fail(e, tr("волна %1 (%2) берёт не больше устройств, чем волна %3 (%4): "
                                   "доли считаются нарастающим итогом")
                                    .arg(i + 1)
                                    .arg(b.text)
                                    .arg(i)
                                    .arg(a.text));
                return;
            }
        }
    }

    // "N" failures, or "P% after M": a share of the jobs ended, once M have ended.
    void read_stop()
    {
        const Recipe_ini::Entry *e = reader.find(QStringLiteral("stop"), QStringLiteral("failures"));
        if (!e)
            return;
        static const QRegularExpression count(QStringLiteral("^\\d{1,6}$"));
        static const QRegularExpression share(
            QStringLiteral("^(\\d{1,3}(?:\\.\\d{1,2})?)\\s*%\\s+after\\s+(\\d{1,6})$"));
        if (count.match(e->value).hasMatch() && e->value.toInt() > 0) {
            campaign.stop.failures = e->value.toInt();
            return;
        }
        const QRegularExpressionMatch m = share.match(e->value);
        // captured() of a failed match is an empty string and converts to 0, so reading both
        // values before hasMatch() is tested does no harm.
        const double percent = m.captured(1).toDouble();
        const int after = m.captured(2).toInt();
        if (!m.hasMatch() || percent <= 0 || percent > 100 || after < 1) {
            reader.fail(*e, tr("принимает число отказов (3) или долю завершённых заданий, "
                                "когда их завершилось не меньше заданного числа (20% after 10), "
                                "а не «%1»")
                                 .arg(e->value));
            return;
        }
        campaign.stop.percent = percent;
        campaign.stop.after = after;
    }

    void read_run()
    {
        const QString section = QStringLiteral("run");
        if (const Recipe_ini::Entry *e = reader.find(section, QStringLiteral("parallel")))
            if (const std::optional<int> n = reader.bounded(
                    *e, 1, max_parallel,
                    tr("принимает число заданий от 1 до %1").arg(max_parallel)))
                campaign.parallel = *n;
        if (const Recipe_ini::Entry *e = reader.find(section, QStringLiteral("retries")))
            if (const std::optional<int> n = reader.bounded(
                    *e, 0, max_retries,
                    Recipe_reader::tr("принимает число от 0 до %1").arg(max_retries)))
                campaign.retries = *n;
        if (const Recipe_ini::Entry *e = reader.find(section, QStringLiteral("backoff")))
            read_backoff(*e);
        if (const Recipe_ini::Entry *e = reader.find(section, QStringLiteral("lease")))
            if (const std::optional<int> n = reader.bounded(
                    *e, 1, max_lease_s,
                    tr("принимает число секунд от 1 до %1").arg(max_lease_s)))
                campaign.lease_s = *n;
    }

    // FIRST..LONGEST: the wait after a job's first failure, doubling up to the longest.
    void read_backoff(const Recipe_ini::Entry &e)
    {
        // Splits at the first "..": 30s..1h gives 30 and 3600, and 1.5..2 gives 1.5 and 2, as a
        // single point is not matched.
        const int dots = e.value.indexOf(QStringLiteral(".."));
        const std::optional<double> first =
            dots < 0 ? std::nullopt : duration_s(e.value.left(dots).trimmed());
        const std::optional<double> longest =
            dots < 0 ? std::nullopt : duration_s(e.value.mid(dots + 2).trimmed());
        // Equal ends are allowed and make every wait the same length.
        if (!first || !longest || *first <= 0 || *longest < *first) {
            reader.fail(e, tr("принимает FIRST..LONGEST, две длительности (60..3600, 30s..1h), "
                               "FIRST больше 0 и не длиннее LONGEST, а не «%1»")
                                .arg(e.value));
            return;
        }
        campaign.backoff_first_s = *first;
        campaign.backoff_longest_s = *longest;
    }

    // Must stay declared before `reader`: members are initialised in this order, and the reader's
    // constructor is handed this copy.
    const Recipe_ini ini;
    Recipe_reader reader;
    Fleet_campaign campaign;
};

} // namespace

QString Fleet_campaign::Stop_rule::text() const
{
    if (failures > 0)
        return QString::number(failures);
    if (percent > 0)
        return QStringLiteral("%1% after %2").arg(percent).arg(after);
    return QString();
}

// Ends are cumulative and exclusive: a wave holds the positions from the end of the wave before it
// up to, but not including, its own end.
int Fleet_campaign::wave_end(const QList<Wave> &waves, int wave, int total)
{
    // The last wave takes the whole total whatever its value says, so no target is left without a
    // wave. An index past the end gets the same answer.
    if (waves.isEmpty() || wave >= waves.size() - 1)
        return total;
    // The wave before the first ends at 0, which lets a caller subtract two ends without a special
    // case.
    if (wave < 0)
        return 0;
    const Wave &w = waves[wave];
    // Shares are rounded up so that a small one still takes a unit: 5% of 30 is 1.5 and gives 2.
    // The tiny subtraction keeps floating-point noise just above a whole number from adding one
    // more.
    const int end = w.percent ? int(std::ceil(w.value * total / 100.0 - 1e-9)) : int(w.value);
    return std::clamp(end, 0, total);
}

double Fleet_campaign::backoff_s(int failures) const
{
    // With 60..3600 the waits are 60, 120, 240 and so on to 1920 after the sixth failure; the
    // seventh would be 3840 and is cut to 3600. No failures count as one.
    const double doubled = backoff_first_s * std::pow(2.0, std::max(0, failures - 1));
    return std::min(doubled, backoff_longest_s);
}

QDateTime Fleet_campaign::expiry(const QDateTime &created) const
{
    if (expires_at.isValid())
        return expires_at;
    // 36h becomes 129600000 ms after `created`. A campaign file gives one of the two forms at
    // most, as read_expires() sets a single field.
    if (expires_after_s > 0)
        return created.addMSecs(qint64(expires_after_s * 1000));
    return QDateTime();
}

bool Fleet_campaign::is_unit_id(const QString &text)
{
    // Two ranges of printable ASCII, ! to + and - to ~, leave out the comma between them, which
    // separates targets in the campaign file.
    static const QRegularExpression form(QStringLiteral("^[!-+\\--~]{1,15}$")); // no blank, no comma
    return form.match(text).hasMatch();
}

bool Fleet_campaign::may_be_imei(const QString &text)
{
    // Such a text also passes is_unit_id(), so the digits alone do not settle whether it is an
    // IMEI; the store leaves the unit open until one is found.
    static const QRegularExpression digits(QStringLiteral("^\\d{15}$"));
    return digits.match(text).hasMatch();
}

std::optional<Fleet_campaign> Fleet_campaign::load(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes =
        Recipe_reader::read_file(path, Recipe_reader::File_kind::campaign, error);
    if (!bytes)
        return std::nullopt;
    return read(*bytes, path, error);
}

std::optional<Fleet_campaign> Fleet_campaign::read(const QByteArray &bytes, const QString &path,
                                                   QString *error)
{
    const std::optional<Recipe_ini> ini =
        Recipe_reader::parse_bytes(bytes, path, Recipe_reader::File_kind::campaign, error);
    if (!ini)
        return std::nullopt;
    return Campaign_reader(path, *ini, QString::fromUtf8(bytes)).read(error);
}
