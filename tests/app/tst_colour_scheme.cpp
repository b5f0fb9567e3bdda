// The high-contrast scheme: every text and mark against what is behind it at 7:1 or more
// (WCAG AAA), chosen in the window's menu, kept in the data folder for the next start, and
// followed by what draws in our own colours.
#include "check_edit_widget.h"
#include "colour_scheme.h"
#include "high_contrast_style.h"
#include "mainwindow.h"
#include "named_child.h"
#include "program_settings.h"
#include "theme_controller.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace
{

// WCAG 2.x relative luminance and contrast ratio.
double channel(int value)
{
    // Worked values: 255 gives 1.0 and takes the power branch, giving 1.0 again. 10 gives 0.0392,
    // at or under the 0.04045 limit, so it is divided by 12.92. 11 gives 0.0431 and goes through
    // the power.
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    // The three weights add up to 1, so white has luminance 1 and black 0, with every other colour
    // between them.
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger luminance first makes the order of the arguments irrelevant and the result
    // at least 1. The 0.05 keeps a black background from dividing by zero: white against black is
    // 1.05 / 0.05 = 21, the highest ratio there is.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The readability test only calculates with colours and needs no window. The last test switches
// the whole application's style and palette, then switches them back before it ends.
class tst_colour_scheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readable_in_sunlight_data();
    void readable_in_sunlight();
    void chosen_kept_and_followed();

private:
    // One folder serves all tests in the class. The two windows of the last test share it, which
    // is how the second can find the choice made in the first.
    QTemporaryDir data;
};

void tst_colour_scheme::initTestCase()
{
    QVERIFY(data.isValid() && QDir::setCurrent(data.path()));
    // The settings are copied, changed in one field and put back whole, so the other fields keep
    // their values. This happens before any window is made.
    Program_settings settings = Program_settings::instance();
    settings.history_folder = data.path();
    Program_settings::set_instance(settings);
}

void tst_colour_scheme::readable_in_sunlight_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    const QPalette p = Colour_scheme::high_contrast_palette();
    const Colour_scheme::Colours c = Colour_scheme::colours_of(Colour_scheme::Kind::high_contrast);
    using R = QPalette::ColorRole;
    // Each pair holds the text role first and the role behind it second, the same order as the two
    // columns. Frames and marks count as text here and must reach the same ratio.
    const std::pair<R, R> pairs[] = {
        {R::WindowText, R::Window},      {R::Text, R::Base},
        {R::Text, R::AlternateBase},     {R::ButtonText, R::Button},
        {R::HighlightedText, R::Highlight}, {R::ToolTipText, R::ToolTipBase},
        {R::PlaceholderText, R::Base},   {R::Link, R::Base},
        {R::LinkVisited, R::Base},       {R::BrightText, R::Base},
        {R::WindowText, R::Button},      // the frames drawn around buttons
        {R::Highlight, R::Window},       // the focus frame
        {R::Dark, R::Window},            {R::Mid, R::Window},
    };
    const std::pair<const char *, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active}, {"inactive", QPalette::Inactive},
        {"disabled", QPalette::Disabled}};
    // 14 pairs in 3 groups make 42 rows; disabled widgets are held to the same limit as active
    // ones. The row name carries role numbers, so WindowText on Window in the active group is
    // "active 0 on 10".
    for (const auto &[group_name, group] : groups)
        for (const auto &[text, background] : pairs)
            QTest::addRow("%s %d on %d", group_name, int(text), int(background))
                << p.color(group, text) << p.color(group, background);
    // These colours come from the scheme, not the palette, and have no colour groups, so one row
    // for each background is enough.
    QTest::newRow("change mark on a page") << c.changed_mark << p.color(R::Window);
    QTest::newRow("change mark on a field") << c.changed_mark << p.color(R::Base);
    QTest::newRow("change mark on an alternate row") << c.changed_mark << p.color(R::AlternateBase);
    QTest::newRow("notice") << c.notice_text << c.notice_background;
    QTest::newRow("notice border") << c.notice_border << p.color(R::Window);
    QTest::newRow("setting found") << c.found_text << c.found_background;
}

void tst_colour_scheme::readable_in_sunlight()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    const double ratio = contrast(text, background);
    // The comparison uses the unrounded ratio while the message shows two decimals, so a ratio of
    // 6.998 fails although it is printed as 7.00:1.
    QVERIFY2(ratio >= 7.0, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                          .arg(text.name(), background.name())
                                          .arg(ratio, 0, 'f', 2)));
}

void tst_colour_scheme::chosen_kept_and_followed()
{
    // Read before the first window exists, as the value the palette must return to once the scheme
    // is switched off.
    const QColor standard_window = QApplication::palette().color(QPalette::Window);
    const Colour_scheme::Colours high = Colour_scheme::colours_of(Colour_scheme::Kind::high_contrast);
    {
        MainWindow window;
        QAction *action = window.theme()->action();
        QVERIFY(!action->isChecked());
        auto *notice = child<QLabel>(&window, "UnreadSettingsNotice");
        // Checked before the switch, so that finding the same colour name afterwards proves the
        // switch put it there.
        QVERIFY(!notice->styleSheet().contains(high.notice_background.name()));
        // A setting changed on the pages: its mark changes colour with the scheme.
        check_edit_widget *edited = nullptr;
        // The loop has no break; the test on edited keeps the first widget that has both a check
        // box and a caption.
        for (check_edit_widget *w : window.findChildren<check_edit_widget *>())
            if (!edited && w->check_box() && w->caption_label())
                edited = w;
        QVERIFY(edited);
        // Inverting the box, whatever its state, guarantees a change and therefore a mark on the
        // caption.
        edited->check_box()->setChecked(!edited->check_box()->isChecked());
        QTRY_VERIFY(edited->caption_label()->text().startsWith(QStringLiteral("• ")));
        const QString standard_mark = edited->caption_label()->styleSheet();

        action->trigger();
        // Checked without waiting for events: the mark must already be restyled when trigger()
        // returns.
        QVERIFY2(edited->caption_label()->styleSheet().contains(high.changed_mark.name()),
                 qPrintable(standard_mark + " / " + edited->caption_label()->styleSheet()));
        QVERIFY(qobject_cast<const High_contrast_style *>(QApplication::style()));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY2(notice->styleSheet().contains(high.notice_background.name()),
                 qPrintable(notice->styleSheet()));
        // Read while the window is still open, so the choice must be written at the moment of
        // switching and not when the window closes.
        QCOMPARE(Theme_controller::load(data.filePath("appearance.ini")),
                 Colour_scheme::Kind::high_contrast);
        window.stop_worker(5000);
    }
    {
        // The next start opens in it; switched off, the standard colours come back.
        MainWindow window;
        // Nothing has been triggered in this window yet, so the checked state can only come from
        // what was kept.
        QVERIFY(window.theme()->action()->isChecked());
        QCOMPARE(Colour_scheme::instance().kind(), Colour_scheme::Kind::high_contrast);
        window.theme()->action()->trigger();
        QVERIFY(!qobject_cast<const High_contrast_style *>(QApplication::style()));
        QCOMPARE(QApplication::palette().color(QPalette::Window), standard_window);
        QCOMPARE(Theme_controller::load(data.filePath("appearance.ini")),
                 Colour_scheme::Kind::standard);
        window.stop_worker(5000);
    }
}

QTEST_MAIN(tst_colour_scheme)
#include "tst_colour_scheme.moc"
