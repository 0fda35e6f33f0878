#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "db/Availability.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "masters/FrmSTask.h"
#include "projects/FrmJobCard.h"
#include "ui_FrmJobCard.h"
#include "ui_FrmSTask.h"

#include <QtTest>

// A master file whose pages are damaged after it was opened: every read
// that meets the damage tells the user, with the message that suggests a
// backup, and is never shown as an empty list.
class TestFailedReads : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ScriptedMessages> user;
    QString location;

    // Overwrites four bytes inside the first page of a table's rows; the
    // file's first page (the key's salt and the schema) stays whole, so the
    // file still opens.
    bool damageTable(const QString &table)
    {
        qint64 root = 0, pageSize = 0;
        {
            DbError error;
            const std::shared_ptr<Database> db = Database::open(location, Settings::databasePassword(), &error);
            if (!db)
                return false;
            root = db->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table}).toLongLong();
            pageSize = db->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        }
        if (root < 2 || pageSize <= 0)
            return false;
        QFile file(location);
        if (!file.open(QIODevice::ReadWrite) || !file.seek((root - 1) * pageSize + pageSize / 2))
            return false;
        return file.write("\xde\xad\xbe\xef", 4) == 4;
    }

    bool toldDamage() const
    {
        const QString damaged = Availability::messageFor(DbError(DbError::DamagedFile)).text;
        for (const Message &m : user->shown) {
            if (m.text == damaged)
                return true;
        }
        return false;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        location = env->useMasterFile(QStringLiteral("damaged.mdb"), true);
        QVERIFY(damageTable(QStringLiteral("Standard_Task")));
    }
    void cleanup()
    {
        user.reset();
        env.reset();
    }

    void listScreenSaysTheFileIsDamaged()
    {
        QPointer<FrmSTask> screen = FrmSTask::create();
        QVERIFY(screen);
        screen->show();
        QTRY_VERIFY(toldDamage());
        user->clear();

        // A write meets the same damage and says the same, not the
        // engine's words.
        screen->ui()->txtST->setText(QStringLiteral("Sanding"));
        QTest::mouseClick(screen->ui()->cmdSTAdd, Qt::LeftButton);
        QTRY_VERIFY(toldDamage());
        QCOMPARE(screen->ui()->txtST->text(), QStringLiteral("Sanding"));
        delete screen;
    }

    void projectCardSaysTheFileIsDamaged()
    {
        QPointer<FrmJobCard> card = FrmJobCard::create();
        QVERIFY(card);
        card->show();
        QTRY_VERIFY(toldDamage());
        // Told once for the action, however many of its lists failed.
        QCOMPARE(user->shown.size(), 1);
        user->answers << Message::Answer::Yes;
        delete card;
    }
};

QTEST_MAIN(TestFailedReads)
#include "tst_failedreads.moc"
