#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "masters/FrmClnt.h"
#include "masters/FrmEmp.h"
#include "masters/FrmMat.h"
#include "masters/FrmSTask.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <functional>

// The four master lists while another program holds the master project
// locked: a refused Add or Delete leaves the list as it was (every row, the
// chosen row, Edit and Delete enabled as before), keeps what was typed and
// stores nothing; once the lock is gone the same press works.
class TestMasterLocks : public QObject
{
    Q_OBJECT

    // One master screen: how to open it, its table, its controls by name and
    // the values of a new entry.
    struct Screen {
        std::function<MasterListScreen *()> create;
        QString table;
        QString grid;
        QString add;
        QString edit;  // empty: the screen has no Edit
        QString del;
        QList<QPair<QString, QString>> typed;  // field name, text
        QString added;                         // how the new entry shows in the grid
        std::function<void(QWidget *)> beforeTyping = [](QWidget *) {};
    };

    static QMap<QString, Screen> screens()
    {
        return {
            {QStringLiteral("clients"),
             {[] { return static_cast<MasterListScreen *>(FrmClnt::create()); }, QStringLiteral("Client"),
              QStringLiteral("dbgClients"), QStringLiteral("cmdCAdd"), QStringLiteral("cmdEdit"), QStringLiteral("cmdCDel"),
              {{QStringLiteral("txtCCode"), QStringLiteral("GA")}, {QStringLiteral("txtClient"), QStringLiteral("Gamma")}},
              QStringLiteral("Gamma")}},
            {QStringLiteral("labour"),
             {[] { return static_cast<MasterListScreen *>(FrmEmp::create()); }, QStringLiteral("Employee"),
              QStringLiteral("dbgEmp"), QStringLiteral("cmdEAdd"), QStringLiteral("cmdEdit"), QStringLiteral("cmdEDel"),
              {{QStringLiteral("txtEmp"), QStringLiteral("Cy")}, {QStringLiteral("txtCRate"), QStringLiteral("30")},
               {QStringLiteral("txtIncr"), QStringLiteral("10")}, {QStringLiteral("txtSRate"), QStringLiteral("33")}},
              QStringLiteral("Cy"),
              // The entry frame opens once a type is chosen.
              [](QWidget *screen) { screen->findChild<QComboBox *>(QStringLiteral("cmbType"))->setCurrentText(QStringLiteral("Employee")); }}},
            {QStringLiteral("materials"),
             {[] { return static_cast<MasterListScreen *>(FrmMat::create()); }, QStringLiteral("Materials"),
              QStringLiteral("dbgMat"), QStringLiteral("cmdAdd"), QStringLiteral("cmdEdit"), QStringLiteral("cmdDel"),
              {{QStringLiteral("txtMatCode"), QStringLiteral("C1")}, {QStringLiteral("txtMat"), QStringLiteral("Cable")},
               {QStringLiteral("txtMatPurchase"), QStringLiteral("10")}, {QStringLiteral("txtMatPercent"), QStringLiteral("25")}},
              QStringLiteral("Cable")}},
            {QStringLiteral("standard tasks"),
             {[] { return static_cast<MasterListScreen *>(FrmSTask::create()); }, QStringLiteral("Standard_Task"),
              QStringLiteral("dbgST"), QStringLiteral("cmdSTAdd"), QString(), QStringLiteral("cmdSTDel"),
              {{QStringLiteral("txtST"), QStringLiteral("Grouting")}}, QStringLiteral("Grouting")}},
        };
    }

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    std::shared_ptr<Database> db;
    std::shared_ptr<Database> other;  // the other program
    QPointer<MasterListScreen> screen;

    int rows(const QString &table) { return db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }

    // Every cell the grid shows, row by row.
    static QStringList gridTexts(const QTableView *grid)
    {
        const QAbstractItemModel *model = grid->model();
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            texts << cells.join(QLatin1Char('|'));
        }
        return texts;
    }

    // Another program takes the master project: "exclusive" keeps readers
    // out as well, "write" only other writers.
    bool holdLock(const QString &kind, const QString &table)
    {
        if (kind == QLatin1String("write"))
            return other->exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (other->engine() == Database::Engine::Server)
            return other->execScript(QStringLiteral("BEGIN; LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table));
        return other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }

private slots:
    void initTestCase()
    {
        // A held lock is reported after a short wait.
        Database::setDefaultBusyTimeoutMs(100);
    }

    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        DbError error;
        const QString location = env->useMasterFile(QStringLiteral("locks.mdb"));
        db = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY(db);
        other = Database::open(location, Settings::databasePassword(), &error);
        QVERIFY(other);
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Client (Code, Client) VALUES ('AC', 'Acme'), ('BE', 'Beta')")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Employee (Emp_Name, Type, Emp_CRate, Emp_Incr, Emp_SRate) VALUES "
                                        "('Ann', 'Employee', 300000, 10, 330000), ('Bob', 'Employee', 200000, 10, 220000)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Materials (Code, Material, Unit_Purchase_Price, Pcent, Unit_Sale_Price) "
                                        "VALUES ('P1', 'Pipe', 100000, 25, 125000), ('T1', 'Tap', 200000, 25, 250000)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Standard_Task (Standard_Task) VALUES ('Painting'), ('Tiling')")));
    }
    void cleanup()
    {
        if (other && other->inTransaction())
            other->exec(QStringLiteral("ROLLBACK"));
        delete screen.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
        db.reset();
        user.reset();
        env.reset();
    }

    void refusedPressKeepsTheList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("press");  // "add" or "delete"
        QTest::addColumn<QString>("lock");   // "exclusive" or "write"
        for (const QString &name : screens().keys()) {
            for (const char *press : {"add", "delete"}) {
                for (const char *lock : {"exclusive", "write"})
                    QTest::addRow("%s: %s under %s lock", qPrintable(name), press, lock) << name << press << lock;
            }
        }
    }
    void refusedPressKeepsTheList()
    {
        QFETCH(QString, name);
        QFETCH(QString, press);
        QFETCH(QString, lock);
        const Screen s = screens().value(name);
        screen = s.create();
        QVERIFY(screen);
        screen->show();
        auto *grid = screen->findChild<QTableView *>(s.grid);
        auto *button = screen->findChild<QPushButton *>(press == QLatin1String("add") ? s.add : s.del);
        auto *edit = s.edit.isEmpty() ? nullptr : screen->findChild<QPushButton *>(s.edit);
        auto *del = screen->findChild<QPushButton *>(s.del);
        QVERIFY(grid && button && del);
        QVERIFY(s.edit.isEmpty() || edit);
        grid->selectRow(1);
        s.beforeTyping(screen);
        for (const auto &[field, text] : s.typed)
            ScreenDriver::typeOver(screen->findChild<QLineEdit *>(field), text);
        QVERIFY(button->isEnabled());
        const QStringList shown = gridTexts(grid);
        const int stored = rows(s.table);
        QCOMPARE(shown.size(), stored);
        const int chosen = grid->currentIndex().row();
        QCOMPARE(chosen, 1);
        const bool editEnabled = edit && edit->isEnabled();
        const bool deleteEnabled = del->isEnabled();
        QVERIFY(deleteEnabled);
        user->clear();

        QVERIFY(holdLock(lock, s.table));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(other->exec(QStringLiteral("ROLLBACK")));
        QCoreApplication::processEvents();  // a failed read is told once its action is over

        // Told why, and nothing else changed.
        QVERIFY(!user->shown.isEmpty());
        QVERIFY(user->last().icon != Message::Icon::Question);
        QVERIFY(screen->isVisible());
        QCOMPARE(gridTexts(grid), shown);
        QCOMPARE(grid->currentIndex().row(), chosen);
        if (edit)
            QCOMPARE(edit->isEnabled(), editEnabled);
        QCOMPARE(del->isEnabled(), deleteEnabled);
        for (const auto &[field, text] : s.typed)
            QCOMPARE(screen->findChild<QLineEdit *>(field)->text(), text);
        QCOMPARE(rows(s.table), stored);

        // With the lock gone the same press works.
        user->clear();
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        for (const Message &m : std::as_const(user->shown))
            QCOMPARE(m.icon, Message::Icon::Question);  // only the delete question
        const bool adding = press == QLatin1String("add");
        QCOMPARE(rows(s.table), stored + (adding ? 1 : -1));
        const QStringList after = gridTexts(grid);
        QCOMPARE(after.size(), shown.size() + (adding ? 1 : -1));
        if (adding)
            QVERIFY(!after.filter(s.added).isEmpty());
        else
            QVERIFY(!after.contains(shown.at(chosen)));
    }

    // A press that waits for another user's lock shows the busy pointer for
    // as long as the wait lasts, whether the wait ends in a refusal or in
    // the lock being let go, and the ordinary pointer afterwards.
    void waitingShowsTheBusyPointer_data()
    {
        QTest::addColumn<bool>("released");
        QTest::newRow("lock kept: refused") << false;
        QTest::newRow("lock let go during the wait: added") << true;
    }
    void waitingShowsTheBusyPointer()
    {
        if (TestEnvironment::onServer())
            QSKIP("the file engine's wait; a server's wait is inside the client library");
        QFETCH(bool, released);
        const Screen s = screens().value(QStringLiteral("clients"));
        screen = s.create();
        QVERIFY(screen);
        screen->show();
        for (const auto &[field, text] : s.typed)
            ScreenDriver::typeOver(screen->findChild<QLineEdit *>(field), text);
        const int stored = rows(s.table);
        QVERIFY(!QGuiApplication::overrideCursor());

        // Watches the hook the program installed, as each wait starts and ends.
        static Database::WaitingHook installed;
        static QList<QPair<bool, int>> seen;  // waiting, the pointer then (-1: none)
        static std::function<void(bool)> onWait;
        installed = Database::waitingHook();
        QVERIFY(installed);
        seen.clear();
        onWait = [&](bool waiting) {
            if (waiting && released && other->inTransaction())
                QVERIFY(other->exec(QStringLiteral("ROLLBACK")));
        };
        Database::setWaitingHook([](bool waiting) {
            installed(waiting);
            const QCursor *pointer = QGuiApplication::overrideCursor();
            seen << qMakePair(waiting, pointer ? int(pointer->shape()) : -1);
            onWait(waiting);
        });

        QVERIFY(holdLock(QStringLiteral("write"), s.table));
        QTest::mouseClick(screen->findChild<QPushButton *>(s.add), Qt::LeftButton);
        if (other->inTransaction())
            QVERIFY(other->exec(QStringLiteral("ROLLBACK")));
        Database::setWaitingHook(installed);

        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], qMakePair(true, int(Qt::WaitCursor)));
        QCOMPARE(seen[1].first, false);
        QVERIFY(seen[1].second != int(Qt::WaitCursor));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(rows(s.table), stored + (released ? 1 : 0));
        QCOMPARE(user->shown.isEmpty(), released);
    }
};

QTEST_MAIN(TestMasterLocks)
#include "tst_masterlocks.moc"
