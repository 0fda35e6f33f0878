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

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>
#include <QtTest>

// Under a dark theme every text stays readable: text in the theme's colours
// contrasts at least 4.5:1 with its background, and a colour a screen fixes
// (banners, differences in red or green) at least 3:1.
class TestPalette : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    TestEnvironment *env = nullptr;
    ScriptedMessages *user = nullptr;
    MdiMain *main = nullptr;

    static QPalette darkPalette()
    {
        QPalette p;
        p.setColor(QPalette::Window, QColor(45, 45, 48));
        p.setColor(QPalette::WindowText, QColor(230, 230, 230));
        p.setColor(QPalette::Base, QColor(30, 30, 30));
        p.setColor(QPalette::AlternateBase, QColor(50, 50, 55));
        p.setColor(QPalette::Text, QColor(230, 230, 230));
        p.setColor(QPalette::Button, QColor(55, 55, 60));
        p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        p.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
        p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
        p.setColor(QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(QPalette::HighlightedText, Qt::black);
        p.setColor(QPalette::Link, QColor(110, 170, 255));
        p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
        return p;
    }

    static QStringList unreadable(const QWidget *window)
    {
        QStringList faults;
        for (const QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(window))
                continue;
            QString text;
            if (auto *label = qobject_cast<const QLabel *>(w))
                text = label->text();
            else if (auto *box = qobject_cast<const QLineEdit *>(w))
                text = box->text();
            else if (auto *check = qobject_cast<const QCheckBox *>(w))
                text = check->text();
            else
                continue;
            if (text.trimmed().isEmpty() || (qobject_cast<const QLabel *>(w) && !static_cast<const QLabel *>(w)->pixmap().isNull()))
                continue;
            const bool fixed = w->testAttribute(Qt::WA_SetPalette) || !w->styleSheet().isEmpty();
            const double needed = fixed ? 3.0 : Contrast::kReadable;
            const double ratio = Contrast::ratio(Contrast::textOf(w), Contrast::backgroundOf(w));
            if (ratio < needed)
                faults << QStringLiteral("%1 \"%2\": %3:1").arg(w->objectName(), text.left(30)).arg(ratio, 0, 'f', 2);
        }
        return faults;
    }

private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        shell = std::make_unique<ShellFixture>();
        env = &shell->env;
        user = &shell->user;
        main = shell->main;
    }

    void cleanupTestCase()
    {
        shell.reset();
    }

    void screenTextIsReadable_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : ScreenRegistry::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void screenTextIsReadable()
    {
        QFETCH(QString, name);
        QWidget *screen = main->screens()->show(name);
        QVERIFY(screen);
        QCoreApplication::processEvents();
        const QStringList faults = unreadable(screen);
        closeScreen(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void aboutAndTipAreReadable()
    {
        FrmAbout *about = main->showAbout();
        FrmTip *tip = main->showTipOfTheDay();
        QCoreApplication::processEvents();
        const QStringList faults = unreadable(about) + unreadable(tip);
        about->close();
        tip->close();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"
