// The fleet campaign file as an operator writes it: the recipe's steps read by the recipe's own
// rules, the campaign's sections with every mistake on its line, and the waves' shares turned
// into numbers of units. The mistakes are checked in English (the translation installed) and in
// Russian.
#include "file_mistake_lines.h"
#include "fleet_campaign.h"
#include "program_settings.h"

#include <QtTest>

// The cases that load a file share one temporary folder and one c.ini, which load() rewrites each
// time. The lists, the patch and the signing key they refer to are set up once in initTestCase().
class tst_fleet_campaign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mistakes_data();
    void mistakes();
    void full_campaign();
    void defaults();
    void targets_from_a_file();
    void wave_ends_data();
    void wave_ends();
    void backoff_doubles_up_to_the_longest();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    bool write(const QString &name, const QByteArray &bytes) const;
    // Loads `text` as c.ini; the error lines with its path and folder as C and D.
    std::optional<Fleet_campaign> load(const QByteArray &text, QStringList *errors) const;

    QTemporaryDir dir;
    file_mistake_lines::English english;
};

// Opening with WriteOnly empties an existing file, so nothing of an earlier row's c.ini is left
// behind. A short write counts as a failure too.
bool tst_fleet_campaign::write(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::optional<Fleet_campaign> tst_fleet_campaign::load(const QByteArray &text,
                                                       QStringList *errors) const
{
    // If the file can't be written, `errors` stays as it was. mistakes() then compares an empty
    // list with the expected lines and fails there, so the trouble isn't taken for a refused
    // campaign.
    if (!write(QStringLiteral("c.ini"), text))
        return std::nullopt;
    QString error;
    std::optional<Fleet_campaign> campaign = Fleet_campaign::load(path("c.ini"), &error);
    // The file's path has to be replaced before the folder's, because it starts with it: the other
    // way round, "C:4: ..." would come out as "D/c.ini:4: ...". The replacements free the expected
    // lines from the random name of the temporary folder.
    if (errors)
        *errors = error.replace(path("c.ini"), QStringLiteral("C"))
                      .replace(dir.path(), QStringLiteral("D"))
                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return campaign;
}

// Runs once before all cases. A failed check here makes Qt Test leave the cases out, so they can
// count on the files being there.
void tst_fleet_campaign::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(english.load());
    Program_settings settings;
    settings.signing_key = Signing_key{1, 2, 3, 4};
    Program_settings::set_instance(settings);
    QVERIFY(write(QStringLiteral("apn.txt"), "unit-type 41\n3102/0 = on\n"));
    // Holds a remark, an empty line and an id with blanks around it. targets_from_a_file() expects
    // three clean ids from it.
    QVERIFY(write(QStringLiteral("units.txt"), "# depot 3\n2001\n\n 2002 \n860000004100037\n"));
    QVERIFY(write(QStringLiteral("twice.txt"), "2001\n2002\n2001\n"));
    QVERIFY(write(QStringLiteral("blank.txt"), "# nobody\n\n"));
    QVERIFY(write(QStringLiteral("odd.txt"), "2001\nunit 7\n"));
    // A folder where a list file is expected, for the row that names @lists.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("lists")));
}

// Each row is a whole campaign file with all the error lines it must give, in order. An
// additional, missing or reordered line fails the row.
void tst_fleet_campaign::mistakes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("errors");

    const QByteArray head = "[unit]\ntype = 41\n[campaign]\nname = apn\n";
    QTest::newRow("nothing but the unit")
        << QByteArray("[unit]\ntype = 41\n")
        << QStringList{"C:1: [campaign] name: missing: every campaign has a name of its own",
                       "C:1: [targets] units: missing: all, unit ids or IMEIs separated by commas, "
                       "or @FILE with one a line"};
    QTest::newRow("sections a campaign does not take")
        << head + "[targets]\nunits = all\n[label]\nmodel = 8\n[station]\nrelay = r:1\n"
        << QStringList{"C:7: [label]: unknown section (known: unit, firmware, settings, can, "
                       "checks, campaign, targets, waves, stop, run)",
                       "C:9: [station]: unknown section (known: unit, firmware, settings, can, "
                       "checks, campaign, targets, waves, stop, run)"};
    // Mistakes in three sections come out of one load, so reading goes on after the first. The
    // patch apn.zsf is not among the files initTestCase() writes, and its name is looked up in the
    // campaign file's folder.
    QTest::newRow("the recipe's rules hold for its steps")
        << QByteArray("[unit]\ntype = 44\n[settings]\npatch = apn.zsf\n[campaign]\nname = a\n"
                      "[targets]\nunits = all\n[run]\ndeadline = 10\n")
        << QStringList{"C:2: [unit] type: unknown unit type \"44\" (known: 36, 37, 38, 39, 40, "
                       "41, 42, 45)",
                       "C:4: [settings] patch: no such file: D/apn.zsf",
                       "C:10: [run] deadline: unknown key (known: parallel, retries, backoff, "
                       "lease)"};
    // The name "-x" is made of characters the message allows, so it is the place of the hyphen
    // that gets it refused.
    QTest::newRow("name and expiry")
        << QByteArray("[unit]\ntype = 41\n[campaign]\nname = -x\nexpires = soon\n"
                      "[targets]\nunits = all\n")
        << QStringList{"C:4: [campaign] name: takes up to 64 letters, digits, blanks and . _ - :, "
                       "not \"-x\"",
                       "C:5: [campaign] expires: takes a date-time (YYYY-MM-DD[THH:MM[:SS]], local "
                       "time unless it ends in Z or +HH:MM) or a duration (30m, 36h, 14d), not "
                       "\"soon\""};
    // The date is fixed and long gone, so the row does not depend on when the test runs. The
    // message repeats the time as it was written.
    QTest::newRow("an expiry in the past")
        << head + "expires = 2020-01-01T00:00Z\n[targets]\nunits = all\n"
        << QStringList{"C:5: [campaign] expires: 2020-01-01T00:00Z has passed already"};
    QTest::newRow("a target that is no relay id")
        << head + "[targets]\nunits = 2001, unit 7\n"
        << QStringList{"C:6: [targets] units: \"unit 7\" is neither a relay unit id (1 to 15 "
                       "printable characters, no blanks or commas) nor an IMEI"};
    // One comma here has a blank after it and the other has none: both separate ids, and the
    // second 2001 is still recognised.
    QTest::newRow("a target named twice")
        << head + "[targets]\nunits = 2001, 2002,2001\n"
        << QStringList{"C:6: [targets] units: 2001 is named twice"};
    // The id has 16 digits, one more than the 15 characters allowed.
    QTest::newRow("a target longer than a relay id")
        << head + "[targets]\nunits = 1234567890123456\n"
        << QStringList{"C:6: [targets] units: \"1234567890123456\" is neither a relay unit id (1 "
                       "to 15 printable characters, no blanks or commas) nor an IMEI"};
    // A name after @ is taken relative to the campaign file's folder, hence D/gone.txt in the
    // message.
    QTest::newRow("target file: missing")
        << head + "[targets]\nunits = @gone.txt\n"
        << QStringList{"C:6: [targets] units: no such file: D/gone.txt"};
    QTest::newRow("target file: a folder")
        << head + "[targets]\nunits = @lists\n"
        << QStringList{"C:6: [targets] units: D/lists is not a regular file (a folder, device or "
                       "pipe)"};
    // The message gives two places: the line of the key in the campaign file, then the line in the
    // list.
    QTest::newRow("target file: a unit twice")
        << head + "[targets]\nunits = @twice.txt\n"
        << QStringList{"C:6: [targets] units: D/twice.txt:3: 2001 is named twice"};
    QTest::newRow("target file: a wrong line")
        << head + "[targets]\nunits = @odd.txt\n"
        << QStringList{"C:6: [targets] units: D/odd.txt:2: \"unit 7\" is neither a relay unit id "
                       "(1 to 15 printable characters, no blanks or commas) nor an IMEI"};
    // Remarks and empty lines do not count as units, so a file of nothing else is refused and does
    // not pass for an empty target list.
    QTest::newRow("target file: nobody")
        << head + "[targets]\nunits = @blank.txt\n"
        << QStringList{"C:6: [targets] units: D/blank.txt names no unit"};
    QTest::newRow("waves: not shares")
        << head + "[targets]\nunits = all\n[waves]\nsizes = 1, a few, 100%\n"
        << QStringList{"C:8: [waves] sizes: takes the waves' cumulative shares of the targets, "
                       "each a number of units or a percentage, separated by commas (1, 5%, 25%, "
                       "100%), not \"a few\""};
    QTest::newRow("waves: the last is not everyone")
        << head + "[targets]\nunits = all\n[waves]\nsizes = 1, 50%\n"
        << QStringList{"C:8: [waves] sizes: the last wave is 100%: every target has a wave"};
    // Two percentages can be compared without knowing how many units there are, so this is caught
    // even with units = all.
    QTest::newRow("waves: shrinking")
        << head + "[targets]\nunits = all\n[waves]\nsizes = 25%, 5%, 100%\n"
        << QStringList{"C:8: [waves] sizes: wave 2 (5%) takes no more units than wave 1 (25%): "
                       "the shares are cumulative"};
    // A percentage and a count can be compared only when the number of targets is known. Of the
    // four listed here, 50% is 2 units, so a second wave that ends at 2 would add nobody.
    QTest::newRow("waves: a count that adds nobody to the list's share")
        << head + "[targets]\nunits = 2001, 2002, 2003, 2004\n[waves]\nsizes = 50%, 2, 100%\n"
        << QStringList{"C:8: [waves] sizes: wave 2 (2) takes no more units than wave 1 (50%): "
                       "the shares are cumulative"};
    QTest::newRow("waves: over 100%")
        << head + "[targets]\nunits = all\n[waves]\nsizes = 150%\n"
        << QStringList{"C:8: [waves] sizes: takes the waves' cumulative shares of the targets, "
                       "each a number of units or a percentage, separated by commas (1, 5%, 25%, "
                       "100%), not \"150%\""};
    // The percentage is fine by itself; what the rule lacks is the "after N" that says how many
    // jobs must have ended first.
    QTest::newRow("stop rule")
        << head + "[targets]\nunits = all\n[stop]\nfailures = 20% of them\n"
        << QStringList{"C:8: [stop] failures: takes a number of failures (3) or a share of the "
                       "jobs ended once some have (20% after 10), not \"20% of them\""};
    QTest::newRow("stop rule: none at all")
        << head + "[targets]\nunits = all\n[stop]\nfailures = 0\n"
        << QStringList{"C:8: [stop] failures: takes a number of failures (3) or a share of the "
                       "jobs ended once some have (20% after 10), not \"0\""};
    QTest::newRow("run")
        << head + "[targets]\nunits = all\n[run]\nparallel = 65\nretries = -1\n"
                  "backoff = 60..30\nlease = 0\n"
        << QStringList{"C:8: [run] parallel: takes a number of jobs from 1 to 64, not \"65\"",
                       "C:9: [run] retries: takes a number from 0 to 10, not \"-1\"",
                       "C:10: [run] backoff: takes FIRST..LONGEST, two durations (60..3600, "
                       "30s..1h) with FIRST more than 0 and not longer than LONGEST, not "
                       "\"60..30\"",
                       "C:11: [run] lease: takes a number of seconds from 1 to 3600, not \"0\""};
    QTest::newRow("backoff without its range")
        << head + "[targets]\nunits = all\n[run]\nbackoff = 60\n"
        << QStringList{"C:8: [run] backoff: takes FIRST..LONGEST, two durations (60..3600, "
                       "30s..1h) with FIRST more than 0 and not longer than LONGEST, not "
                       "\"60\""};
}

void tst_fleet_campaign::mistakes()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, errors);
    QStringList got;
    // The load has to give no campaign at all, even when a single key is wrong, and still fill in
    // the error lines.
    QVERIFY(!load(text, &got));
    QCOMPARE(got, errors);
    // The same text is loaded again without the English translation to get the Russian lines. It
    // must be switched on again before the check below: a failing QVERIFY2 returns at once and
    // would leave the later rows in Russian.
    english.off();
    QStringList russian;
    load(text, &russian);
    english.on();
    const QString problem = file_mistake_lines::russian_problem(got, russian);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_fleet_campaign::full_campaign()
{
    QStringList errors;
    const QByteArray text = "[unit]\ntype = 41\n[settings]\npatch = apn.txt\n"
                            "[campaign]\nname = APN change 2026\nexpires = 14d\n"
                            "[targets]\nunits = 2001, 2002,860000004100037\n"
                            "[waves]\nsizes = 1, 50%, 100%\n[stop]\nfailures = 20% after 10\n"
                            "[run]\nparallel = 8\nretries = 3\nbackoff = 30s..1h\nlease = 90\n";
    const std::optional<Fleet_campaign> c = load(text, &errors);
    // This check has to come before the first c->, as it leaves the function when no campaign was
    // loaded.
    QVERIFY2(c, qPrintable(errors.join('\n')));
    QCOMPARE(c->name, QStringLiteral("APN change 2026"));
    QCOMPARE(c->path, path("c.ini"));
    // The source is kept byte for byte as the operator wrote it, with its uneven blanks after the
    // commas.
    QCOMPARE(c->source, QString::fromUtf8(text));
    QCOMPARE(c->recipe.unit_type, 41);
    // The file names the patch as plain apn.txt; the recipe holds the full path beside the
    // campaign file.
    QCOMPARE(c->recipe.patch_file, path("apn.txt"));
    QVERIFY(c->recipe.has_settings_step());
    QCOMPARE(c->expires_after_s, 14.0 * 86400);
    const QDateTime created = QDateTime::fromString("2026-12-01T08:00:00Z", Qt::ISODate);
    // An expiry given as a duration counts from the moment passed in, so 14d ends fourteen days
    // after `created`.
    QCOMPARE(c->expiry(created), created.addDays(14));
    QVERIFY(!c->all_units);
    QCOMPARE(c->targets, (QStringList{"2001", "2002", "860000004100037"}));
    QVERIFY(Fleet_campaign::may_be_imei(c->targets.last()));
    QCOMPARE(c->waves.size(), 3);
    // The stop rule turns back into the text it was read from.
    QCOMPARE(c->stop.text(), QStringLiteral("20% after 10"));
    QCOMPARE(c->parallel, 8);
    QCOMPARE(c->retries, 3);
    QCOMPARE(c->backoff_first_s, 30.0);
    QCOMPARE(c->backoff_longest_s, 3600.0);
    QCOMPARE(c->lease_s, 90);

    const std::optional<Fleet_campaign> at =
        load("[unit]\ntype = 41\n[campaign]\nname = x\nexpires = 2099-01-02T03:04+02:00\n"
             "[targets]\nunits = all\n",
             &errors);
    QVERIFY2(at, qPrintable(errors.join('\n')));
    // 03:04 at two hours ahead of UTC is 01:04 UTC.
    QCOMPARE(at->expires_at, QDateTime::fromString("2099-01-02T01:04:00Z", Qt::ISODate));
    // An expiry given as a date stays the same whatever moment of creation is passed.
    QCOMPARE(at->expiry(created), at->expires_at);
}

// Only the name, the unit type and the targets are needed.
void tst_fleet_campaign::defaults()
{
    QStringList errors;
    const std::optional<Fleet_campaign> c =
        load("[unit]\ntype = 40\n[campaign]\nname = check only\n[targets]\nunits = all\n", &errors);
    QVERIFY2(c, qPrintable(errors.join('\n')));
    QVERIFY(c->all_units);
    QCOMPARE(c->waves.size(), 1);
    QCOMPARE(c->waves.first().text, QStringLiteral("100%"));
    QVERIFY(!c->stop.given());
    // No expiry shows as an invalid date-time, so a caller has to test isValid() before comparing
    // it with the clock.
    QVERIFY(!c->expiry(QDateTime::currentDateTimeUtc()).isValid());
    QCOMPARE(c->parallel, 4);
    QCOMPARE(c->retries, 1);
    QCOMPARE(c->lease_s, 60);
}

void tst_fleet_campaign::targets_from_a_file()
{
    QStringList errors;
    const std::optional<Fleet_campaign> c = load(
        "[unit]\ntype = 41\n[campaign]\nname = depot\n[targets]\nunits = @units.txt\n", &errors);
    QVERIFY2(c, qPrintable(errors.join('\n')));
    QCOMPARE(c->targets, (QStringList{"2001", "2002", "860000004100037"}));
}

void tst_fleet_campaign::wave_ends_data()
{
    QTest::addColumn<QString>("sizes");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("ends");
    // The ends are cumulative: 5% of 2000 is 100 and 25% is 500, so the four waves hold 1, 99, 400
    // and 1500 units.
    QTest::newRow("the issue's waves of 2000") << "1, 5%, 25%, 100%" << 2000
                                               << QList<int>{1, 100, 500, 2000};
    // Of 60 units, 5% is 3 and 25% is 15.
    QTest::newRow("shares round up") << "1, 5%, 25%, 100%" << 60 << QList<int>{1, 3, 15, 60};
    // A count above the total is cut to it. The first wave then takes all 4 units and the second
    // ends at 4 as well, which leaves it empty.
    QTest::newRow("more units asked than there are") << "10, 100%" << 4 << QList<int>{4, 4};
    QTest::newRow("one wave") << "100%" << 7 << QList<int>{7};
}

void tst_fleet_campaign::wave_ends()
{
    QFETCH(QString, sizes);
    QFETCH(int, total);
    QFETCH(QList<int>, ends);
    QStringList errors;
    const std::optional<Fleet_campaign> c =
        load("[unit]\ntype = 41\n[campaign]\nname = w\n[targets]\nunits = all\n[waves]\nsizes = " +
                 sizes.toUtf8() + "\n",
             &errors);
    QVERIFY2(c, qPrintable(errors.join('\n')));
    QList<int> got;
    // wave_end() counts waves from 0, while the messages to the operator call the first one wave
    // 1.
    for (int wave = 0; wave < c->waves.size(); ++wave)
        got << Fleet_campaign::wave_end(c->waves, wave, total);
    QCOMPARE(got, ends);
}

void tst_fleet_campaign::backoff_doubles_up_to_the_longest()
{
    // Built by hand without a file, as the backoff here depends on these two durations alone.
    Fleet_campaign c;
    c.backoff_first_s = 30;
    c.backoff_longest_s = 100;
    QCOMPARE(c.backoff_s(1), 30.0);
    QCOMPARE(c.backoff_s(2), 60.0);
    // Doubling 60 would give 120, which is cut to the longest, 100. The ninth would be 30 times
    // 256, or 7680, and is cut the same way. The argument starts at 1, which gives the first
    // backoff undoubled.
    QCOMPARE(c.backoff_s(3), 100.0);
    QCOMPARE(c.backoff_s(9), 100.0);
}

// Runs with a QCoreApplication, so no display is needed. The class is defined in a .cpp file,
// which is why its moc output has to be included below.
QTEST_GUILESS_MAIN(tst_fleet_campaign)
#include "tst_fleet_campaign.moc"
