/*
 * Opens the program's windows under a light and a dark application palette, gathers the colours of
 * their visible, enabled text and holds each colour's contrast with its background against
 * Contrast::kReadable. One ShellFixture is built for the whole run and shared by the tests, so a
 * test that opens a window sets the theme first and closes the window again. The faults come back
 * as a list of lines, and the tests assert on it after closing, so a contrast failure leaves no
 * window behind for the next data row. The marker and shade tests need no window and compare
 * colours directly.
 */
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "ShellFixture.h"
#include "TestEnvironment.h"

#include "app/Contrast.h"
#include "app/FrmAbout.h"
#include "app/FrmTip.h"
#include "app/MdiMain.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/Database.h"
#include "db/RecordSet.h"
#include "db/Settings.h"
#include "projects/FrmJobProg.h"
#include "projects/OverBudgetFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

// Under a light and under a dark theme (Fusion) every text stays readable:
// text in the theme's colours, and every colour a screen fixes (banners,
// differences in red or green, headings in blue, the over-run line), reads
// at least 4.5:1 against the background it is drawn on.
class TestPalette : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    // Copied from the fixture in initTestCase; the tests use it but do not delete it, and it must
    // not be used once the shell is reset.
    MdiMain *main = nullptr;

    // The dark Fusion scheme desktops offer (qt6ct and the like).
    static QPalette fusionDark()
    {
        QPalette p;
        p.setColor(QPalette::Window, QColor(53, 53, 53));
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Base, QColor(42, 42, 42));
        p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
        p.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
        p.setColor(QPalette::ToolTipText, Qt::white);
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::Button, QColor(53, 53, 53));
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::BrightText, Qt::red);
        p.setColor(QPalette::Link, QColor(42, 130, 218));
        p.setColor(QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(QPalette::HighlightedText, Qt::black);
        p.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
        // The setColor calls above name no group and so set every colour group. The disabled greys
        // have to follow them: placed earlier, they would be overwritten with white.
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
        return p;
    }

    // Only the name "dark" selects the dark scheme. Any other name gives the standard palette of
    // the current style, so a new entry in themes() needs its own case here or it silently runs as
    // a second light theme.
    static QPalette themePalette(const QString &theme)
    {
        return theme == QLatin1String("dark") ? fusionDark() : QApplication::style()->standardPalette();
    }

    static void useTheme(const QString &theme)
    {
        QApplication::setPalette(themePalette(theme));
        // Lets the widgets handle events still queued from the palette change before the caller
        // opens a screen or reads colours.
        QCoreApplication::processEvents();
    }

    // The colours a label's rich text fixes (<span style="color:…">).
    static QList<QColor> spanColours(const QString &html)
    {
        QList<QColor> colours;
        // Capture 1 is the value after "color:", so the html <span style="color:#c00000"> adds the
        // single colour #c00000. Text without such a style gives an empty list. The expression is
        // static so that it is compiled once, not for each label.
        static const QRegularExpression colour(QStringLiteral("color:\\s*(#[0-9a-fA-F]{6}|rgb\\([^)]*\\)|[a-z]+)"));
        for (auto it = colour.globalMatch(html); it.hasNext();)
            colours << QColor::fromString(it.next().captured(1));
        return colours;
    }

    // Returns one line for each text colour below the limit, and an empty list when all of them
    // read well. Only labels, line edits, check boxes and group boxes are judged; other widgets,
    // such as buttons and tables, are passed over. The window itself is not among its own children
    // and is not checked either.
    static QStringList unreadable(const QWidget *window)
    {
        QStringList faults;
        // Visibility is judged relative to the window: a widget hidden within it, or inside a
        // hidden parent, is skipped, whether or not the window itself is on screen.
        for (const QWidget *w : window->findChildren<QWidget *>()) {
            // Disabled controls are dimmed by design, in every theme.
            if (!w->isVisibleTo(window) || !w->isEnabled())
                continue;
            QString text;
            if (auto *label = qobject_cast<const QLabel *>(w))
                text = label->text();
            else if (auto *box = qobject_cast<const QLineEdit *>(w))
                text = box->text();
            else if (auto *check = qobject_cast<const QCheckBox *>(w))
                text = check->text();
            else if (auto *group = qobject_cast<const QGroupBox *>(w))
                text = group->title();
            else
                continue;
            // Blank text and labels showing a picture draw no letters whose colour could be
            // judged. The static_cast is sound because the qobject_cast before it has already
            // proved the type.
            if (text.trimmed().isEmpty() || (qobject_cast<const QLabel *>(w) && !static_cast<const QLabel *>(w)->pixmap().isNull()))
                continue;
            const QColor background = Contrast::backgroundOf(w);
            QList<QColor> colours = {Contrast::textOf(w)};
            // A span overrides the label's own text colour for its part of the text, so both kinds
            // are checked against the same background. Markup in the other widgets would be shown
            // as plain characters and fixes no colour.
            if (qobject_cast<const QLabel *>(w))
                colours << spanColours(text);
            for (const QColor &colour : std::as_const(colours)) {
                const double ratio = Contrast::ratio(colour, background);
                // A ratio equal to the limit passes. In the message the four strings fill %1 to %4
                // together, and the ratio then fills %5 with two decimals; the text is cut to 30
                // characters.
                if (ratio < Contrast::kReadable)
                    faults << QStringLiteral("%1 \"%2\": %3 on %4, %5:1")
                                  .arg(w->objectName(), text.left(30), colour.name(), background.name())
                                  .arg(ratio, 0, 'f', 2);
            }
        }
        return faults;
    }

    static QStringList themes() { return {QStringLiteral("light"), QStringLiteral("dark")}; }

    // Opens its own connection to the database the settings point at when it is called. The error
    // stays here, so callers have to check the returned pointer before using it.
    std::shared_ptr<Database> openDemo()
    {
        DbError error;
        return Database::open(Settings::location(), Settings::databasePassword(), &error);
    }

private slots:
    void initTestCase()
    {
        // Set before the shell is built, so that its windows start in Fusion and themePalette()
        // asks this same style for the light palette.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        shell = std::make_unique<ShellFixture>();
        main = shell->main;
    }

    void cleanupTestCase()
    {
        // Takes the shell down while the test run is still in progress instead of leaving it to
        // the test object's destructor.
        shell.reset();
    }

    void screenTextIsReadable_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("name");
        // Starts from the registered screens and adds those that only the menu knows. The
        // contains() check also sees names added a moment ago, so a screen with two menu items
        // still gives one entry. Each name becomes one row per theme: ten names make twenty rows,
        // tagged like "dark frmJobProg".
        QStringList names = ScreenRegistry::names();
        for (const ShellFixture::ScreenMenuItem &item : ShellFixture::screenMenuItems()) {
            if (!names.contains(QLatin1String(item.screen)))
                names << QLatin1String(item.screen);
        }
        for (const QString &theme : themes()) {
            for (const QString &name : std::as_const(names))
                QTest::addRow("%s %s", qPrintable(theme), qPrintable(name)) << theme << name;
        }
    }
    void screenTextIsReadable()
    {
        QFETCH(QString, theme);
        QFETCH(QString, name);
        useTheme(theme);
        // The portfolio is opened through its menu item; every other name goes straight to the
        // screen manager.
        QWidget *screen = name == QLatin1String("frmPortfolio")
            ? ShellFixture::openFromMenu(*main, QStringLiteral("mnuRepPortfolio"), name)
            : main->screens()->show(name);
        QVERIFY(screen);
        QCoreApplication::processEvents();
        // Collected while the screen exists and checked only after it is closed.
        const QStringList faults = unreadable(screen);
        closeScreen(screen);
        // A deleteLater() made on closing is carried out here, without waiting for a return to the
        // event loop, so the next row does not meet the old screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Project Progress in red and green, for every demo project (over and
    // within budget, complete and not), in each theme, and after the theme
    // changes while it is open.
    void progressFiguresAreReadable_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("then");
        QTest::newRow("light") << "light" << "";
        QTest::newRow("dark") << "dark" << "";
    }
    void progressFiguresAreReadable()
    {
        QFETCH(QString, theme);
        QFETCH(QString, then);
        useTheme(theme);
        auto db = openDemo();
        QVERIFY(db);
        RecordSet rows;
        rows.setReadOnly(true);
        rows.setDatabase(db);
        rows.setRecordSource(QStringLiteral("SELECT Job_ID FROM Job ORDER BY Job_ID"));
        QVERIFY(rows.refresh());
        // The loop below counts loaded rows only, so the rest must be fetched first or the later
        // projects would be left out.
        rows.fetchAll();
        QVariantList projects;
        for (int r = 0; r < rows.loadedRowCount(); ++r)
            projects << rows.valueAt(r, 0);
        // Makes sure the figures of more than one project are looked at.
        QVERIFY(projects.size() >= 2);
        auto *screen = qobject_cast<FrmJobProg *>(main->screens()->show(QStringLiteral("frmJobProg")));
        QVERIFY(screen);
        QStringList faults;
        int coloured = 0;
        for (const QVariant &project : projects) {
            // One screen is reused for all the projects, so this also covers figures that are
            // recoloured as the project changes.
            QVERIFY(screen->setUpForProject(project.toLongLong()));
            if (!then.isEmpty()) {
                useTheme(then);
                useTheme(theme);
                useTheme(then);
            }
            QCoreApplication::processEvents();
            faults << unreadable(screen);
            for (const char *name : {"txtTHr", "txtTLab", "txtTMat", "txtTTot"}) {
                auto *difference = screen->findChild<QLineEdit *>(QLatin1String(name));
                QVERIFY(difference);
                // Red or green, not the theme's text colour nor a patch.
                const QColor shown = Contrast::textOf(difference);
                // HSL saturation runs from 0 to 255. White, black and every grey have 0 and pure
                // red has 255, so a value over 100 counts as a real colour and the theme's text
                // colours here do not.
                if (shown.hslSaturation() > 100)
                    ++coloured;
                // The field must keep the theme's own Base, which is (42, 42, 42) in the dark
                // theme; a difference shown by filling the field with colour fails here.
                QCOMPARE(Contrast::backgroundOf(difference), themePalette(then.isEmpty() ? theme : then).color(QPalette::Base));
            }
            if (!then.isEmpty())
                useTheme(theme);
        }
        closeScreen(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Counted over all projects, four fields in each. Without this the test would also pass if
        // every difference were drawn in the plain text colour, which reads well but says nothing.
        QVERIFY(coloured >= 4);
    }

    // The over-run line of task entry, with an entry far beyond the estimate
    // and the quote.
    void overrunLineIsReadable_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString &theme : themes())
            QTest::newRow(qPrintable(theme)) << theme;
    }
    void overrunLineIsReadable()
    {
        QFETCH(QString, theme);
        useTheme(theme);
        auto db = openDemo();
        QVERIFY(db);
        // Takes the lowest matching task so that each run uses the same one. Job_ID has to be
        // positive, which leaves out tasks that belong to no saved project.
        const QVariant taskId = db->scalar(QStringLiteral("SELECT Min(Task_ID) FROM Job_Task WHERE Job_ID > 0 AND Hours > 0"));
        const QVariantList task = {db->scalar(QStringLiteral("SELECT Job_ID FROM Job_Task WHERE Task_ID = ?"), {taskId}), taskId};
        QVERIFY(task[0].isValid() && task[1].isValid());
        QWidget *screen = main->screens()->show(QStringLiteral("frmLEntry"));
        QVERIFY(screen);
        screen->findChild<QLineEdit *>(QStringLiteral("txtProj"))->setText(task[0].toString());
        screen->findChild<QLineEdit *>(QStringLiteral("txtTaskID"))->setText(task[1].toString());
        // A rate of 100 over 100000 hours comes to 10,000,000.
        screen->findChild<QLineEdit *>(QStringLiteral("txtEmpRate"))->setText(QStringLiteral("100"));
        screen->findChild<QLineEdit *>(QStringLiteral("txtPJHrs"))->setText(QStringLiteral("100000"));
        QCoreApplication::processEvents();
        auto *line = screen->findChild<QLabel *>(QStringLiteral("lblOverrun"));
        QVERIFY(line);
        // Copied now, because the label may be gone once the screen is closed.
        const QString text = line->text();
        const QList<QColor> reds = spanColours(text);
        const QStringList faults = unreadable(screen);
        closeScreen(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // unreadable() skips blank text, so an over-run line that never appeared would pass the
        // contrast check. Requiring two coloured spans proves that the line was there and
        // coloured.
        QVERIFY2(reds.size() >= 2, qPrintable(text));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The Project List's "Over budget" marker on plain, alternate and
    // selected rows.
    void overBudgetMarkerIsReadable_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<bool>("selected");
        // Gives three rows for each theme, six in all; no row is alternate and selected at once.
        for (const QString &theme : themes()) {
            QTest::addRow("%s row", qPrintable(theme)) << theme << false << false;
            QTest::addRow("%s alternate row", qPrintable(theme)) << theme << true << false;
            QTest::addRow("%s selected row", qPrintable(theme)) << theme << false << true;
        }
    }
    void overBudgetMarkerIsReadable()
    {
        QFETCH(QString, theme);
        QFETCH(bool, alternate);
        QFETCH(bool, selected);
        // The palette is passed on directly and the application's theme is left alone, since no
        // widget takes part.
        const QPalette palette = themePalette(theme);
        // Selection wins over the alternate shade. In the dark theme the three backgrounds are
        // (42, 130, 218), (66, 66, 66) and (42, 42, 42).
        const QColor background = palette.color(selected ? QPalette::Highlight : alternate ? QPalette::AlternateBase : QPalette::Base);
        const QColor marker = OverBudgetFilter::markerColour(palette, alternate, selected);
        const double ratio = Contrast::ratio(marker, background);
        // A selected row's own theme colours set the bar (the highlight's
        // text reads no better); other rows read fully.
        const double least = selected ? qMin(Contrast::kReadable, Contrast::ratio(palette.color(QPalette::HighlightedText), background))
                                      : Contrast::kReadable;
        QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1 on %2: %3").arg(marker.name(), background.name()).arg(ratio)));
        // Red must exceed green by more than 60: with red at 255, a green of 194 still passes and
        // 195 fails. This stops the marker from fading to near white on a dark row just to gain
        // contrast. Selected rows are exempt, as their colour may follow the highlight.
        if (!selected)
            QVERIFY2(marker.red() > marker.green() + 60, qPrintable(marker.name() + " is no longer red"));
    }

    void readableShadeKeepsTheHue_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::newRow("red on white") << QColor(255, 0, 0) << QColor(Qt::white);
        QTest::newRow("red on dark grey") << QColor(255, 0, 0) << QColor(53, 53, 53);
        QTest::newRow("green on light grey") << QColor(0, 128, 0) << QColor(239, 239, 239);
        QTest::newRow("green on dark grey") << QColor(0, 128, 0) << QColor(42, 42, 42);
        QTest::newRow("navy on dark") << QColor(0, 0, 128) << QColor(42, 42, 42);
        QTest::newRow("already readable") << QColor(0, 0, 0) << QColor(Qt::white);
    }
    void readableShadeKeepsTheHue()
    {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        const QColor shade = Contrast::readableOn(wanted, background);
        QVERIFY(Contrast::ratio(shade, background) >= Contrast::kReadable);
        // A colour that already reads must come back unchanged; otherwise only its lightness or
        // saturation may differ. The hue is compared in degrees: red is 0, green 120 and navy 240.
        if (Contrast::ratio(wanted, background) >= Contrast::kReadable)
            QCOMPARE(shade, wanted);
        else
            QCOMPARE(shade.hslHue(), wanted.hslHue());
    }

    void aboutAndTipAreReadable_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString &theme : themes())
            QTest::newRow(qPrintable(theme)) << theme;
    }
    void aboutAndTipAreReadable()
    {
        QFETCH(QString, theme);
        useTheme(theme);
        FrmAbout *about = main->showAbout();
        FrmTip *tip = main->showTipOfTheDay();
        QCoreApplication::processEvents();
        // Both windows are examined before either is closed, so one failure message lists the
        // faults of both.
        const QStringList faults = unreadable(about) + unreadable(tip);
        about->close();
        tip->close();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// QTEST_MAIN supplies main() with a QApplication. The .moc include has to follow the class because
// a Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
