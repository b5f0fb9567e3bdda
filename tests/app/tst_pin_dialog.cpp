// The PIN dialog on its own: what can be typed, when OK closes it, what it says, its width.
#include "pin_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives a real pin_dialog through key presses and its OK button, then reads the outcome from its
// result, visibility, PIN and message. The table gives each typed text the field content it must
// leave and whether OK accepts it. A separate test covers the notice passed to the constructor and
// the room left for the title.
class tst_pin_dialog : public QObject
{
    Q_OBJECT

private slots:
    void typing_and_ok_data();
    void typing_and_ok();
    void notice_is_shown_and_the_title_fits();
};

void tst_pin_dialog::typing_and_ok_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    const QString four_digits = QStringLiteral("Пин-код состоит из четырех цифр");
    QTest::newRow("four digits") << "4321"
                                 << "4321" << true << QString();
    QTest::newRow("three digits stay open") << "432"
                                            << "432" << false << four_digits;
    // The letters drop out one by one and the digits around them stay, so seven key presses leave
    // 4321, which OK accepts.
    QTest::newRow("letters are not taken") << "4a3b2c1"
                                           << "4321" << true << QString();
    // Nothing reaches the field, and an empty PIN gets the same message as a short one.
    QTest::newRow("only letters") << "abcd"
                                  << "" << false << four_digits;
    QTest::newRow("a fifth digit is not taken") << "43210"
                                                << "4321" << true << QString();
}

void tst_pin_dialog::typing_and_ok()
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    pin_dialog dialog{QString()};
    dialog.show();
    auto *edit = dialog.findChild<QLineEdit *>();
    QVERIFY(edit);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // Key events pass the field's input checks one character at a time, as a user's typing does.
    QTest::keyClicks(edit, typed);
    QCOMPARE(dialog.pin(), field);

    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    buttons->button(QDialogButtonBox::Ok)->click();
    // A dialog that was never closed also reports Rejected, so for a refused PIN it is the
    // visibility check below that proves it stayed open.
    QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(dialog.message(), message);
}

void tst_pin_dialog::notice_is_shown_and_the_title_fits()
{
    const QString refused = QStringLiteral("Устройство отклонило пин-код.");
    pin_dialog dialog(refused);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Введите pin-код"));
    QCOMPARE(dialog.message(), refused);
    QVERIFY(dialog.findChild<QLabel *>()->isVisible());
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    // The text width alone is not enough: a title 120 pixels wide needs a dialog of at least 221.
    QVERIFY(dialog.width() > metrics.horizontalAdvance(dialog.windowTitle()) + 100);

    pin_dialog quiet{QString()};
    quiet.show();
    QCOMPARE(quiet.message(), QString());
}

QTEST_MAIN(tst_pin_dialog)
#include "tst_pin_dialog.moc"
