/*
 * Drives the screen that copies the master project file, and judges it from outside by the
 * messages shown, the files left in the folders and the rows read back through a new connection. A
 * fresh environment, message recorder and empty out folder are made before a test runs, so message
 * counts and folder listings start from nothing. Anything the screen looks at on opening, such as
 * the location or the state of the master file, has to be arranged before openScreen. Answers to
 * questions have to be queued before the click that raises them, because save returns only after
 * the screen has finished its work.
 */
#include "ScreenDriver.h"
#include "ScriptedMessages.h"
#include "TestEnvironment.h"

#include "app/FrmNewMast.h"
#include "app/MdiMain.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/Database.h"
#include "db/MasterFileCopy.h"
#include "db/Schema.h"
#include "db/Settings.h"
#include "ui_FrmNewMast.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <unistd.h>

namespace {

// The %1 takes the full path of the file made, with its extension, so comparing the whole text
// also proves where the copy was said to land.
const QString kSuccessText = QStringLiteral(
    "You have successfully set up a new Master Project File!. You must now Open this file to begin using it. "
    "Go to Open New Master File.\n\nThe new file is %1");
const QString kInUseText = QStringLiteral(
    "You attempted to copy a database that is open. You must first close any forms before continuing!");
// Compared with startsWith, because further text follows it when a stored file is gone: a line
// naming that file.
const QString kMissingText = QStringLiteral(
    "The Database file is not available or your network connection may be broken! "
    "Use the File Open tool to locate the Database and connect.");

// Every row of every table (and the counters), as text, in key order.
QStringList contents(const QString &path)
{
    // Reads through a connection of its own, so it sees only what has been committed. A failure
    // comes back as a single line of text, because the QtTest macros cannot be used in a function
    // that returns a value; the line then shows up in the failed comparison.
    DbError error;
    auto db = Database::open(path, Settings::databasePassword(), &error);
    if (!db)
        return {QStringLiteral("cannot open: ") + error.detail};
    QStringList rows;
    QStringList tables;
    for (const TableDef &t : Schema::tables())
        tables << t.name;
    // SQLite keeps its AUTOINCREMENT counters in this table. Comparing it too means that a copy
    // must go on numbering new rows from the same point as the original.
    tables << QStringLiteral("sqlite_sequence");
    for (const QString &table : tables) {
        // Without ORDER BY, SQLite promises no row order, and two equal files could then compare
        // as different.
        Statement st(*db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), &error);
        if (!st.isValid())
            return {QStringLiteral("cannot read ") + table};
        while (st.next(&error)) {
            // The table name leads the row, so equal values in two tables cannot be mistaken for
            // each other: a Client row holding 3 and Smith reads Client|3|Smith.
            QStringList values{table};
            for (int i = 0; i < st.columnCount(); ++i)
                values << st.raw(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The files a folder holds, hidden ones included (a half-written copy would
// be hidden).
QStringList filesIn(const QString &folder)
{
    // Sorted by name so that the result can be compared with a fixed list. Folders are left out,
    // which failureIsReported relies on when it creates a folder called New.mdb.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// sourceInUse holds its lock until after the click, so the copy waits out this whole timeout; 200
// ms keeps that wait short.
Database::Options quickTimeout()
{
    Database::Options options;
    options.busyTimeoutMs = 200;
    return options;
}

} // namespace

class TestNewMaster : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Records the messages in shown and supplies the scripted answers and file choices, so no box
    // waits for a person.
    std::unique_ptr<ScriptedMessages> user;
    // The full path of the master file in use, and below it a folder that starts empty, so a file
    // found there was made by the test.
    QString source;
    QString outFolder;

    // The caller owns the screen, which lets a test still ask isVisible after the screen has
    // closed itself. Messages raised on opening are already in user->shown when this returns.
    std::unique_ptr<FrmNewMast> openScreen()
    {
        std::unique_ptr<FrmNewMast> screen(FrmNewMast::create());
        screen->setCopyOptions(quickTimeout());
        screen->show();
        return screen;
    }

    void save(FrmNewMast *screen, const QString &typed)
    {
        // setText puts the name in as it stands. A typed Tab key would move the focus instead, and
        // the control character rows need the tab in the text.
        screen->ui()->txtNew->setText(typed);
        QTest::mouseClick(screen->ui()->cmdSave, Qt::LeftButton);
    }

private slots:
    // QtTest runs this before each test function and again for each data row, so no row sees the
    // files or messages of another.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        user = std::make_unique<ScriptedMessages>();
        // The flag asks for the demo rows. copyHoldsEveryRow needs them for its row count, and the
        // replace test needs a source that differs from the empty template.
        source = env->useMasterFile(QStringLiteral("Master.mdb"), true);
        outFolder = env->scratchPath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(outFolder));
    }

    void cleanup()
    {
        // Several tests make a scratch folder the current one. The process steps out of it before
        // the environment goes.
        QDir::setCurrent(QDir::tempPath());
        // The program folder is set through a static call and would otherwise carry over from
        // madeThenOpenedFromTheMainWindow into later tests.
        ProgramFolder::setPath(QString());
        // Torn down in the reverse order of init.
        user.reset();
        env.reset();
    }

    void controlsAndTexts()
    {
        auto screen = openScreen();
        // With the master file in place, opening the screen must say nothing; the cases that do
        // speak are in openingWithoutAFile.
        QVERIFY(user->shown.isEmpty());
        QCOMPARE(screen->objectName(), QStringLiteral("frmNewMast"));
        QCOMPARE(screen->windowTitle(), QStringLiteral("New Master Project File"));
        QCOMPARE(screen->findChild<QLabel *>("Label12")->text(), QStringLiteral("NEW MASTER PROJECT FILE"));
        QCOMPARE(screen->findChild<QGroupBox *>("Frame1")->title(), QStringLiteral("New Master Project File Name"));
        auto *label1 = screen->findChild<QLabel *>("Label1");
        QCOMPARE(label1->text(), QStringLiteral("File Name:"));
        // The parent is checked as well as the text, because a label placed on the form itself
        // would not move with the frame.
        QCOMPARE(label1->parentWidget()->objectName(), QStringLiteral("Frame1"));
        auto *txtNew = screen->findChild<QLineEdit *>("txtNew");
        QCOMPARE(txtNew->parentWidget()->objectName(), QStringLiteral("Frame1"));
        QVERIFY(txtNew->text().isEmpty());
        QCOMPARE(txtNew->toolTip(), QStringLiteral("Enter a filename for a new Master Project File"));
        QCOMPARE(screen->findChild<QPushButton *>("cmdSave")->text(), QStringLiteral("&Save"));
        QCOMPARE(screen->findChild<QPushButton *>("cmdCancel")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(screen->findChild<QLabel *>("Label2")->text(),
                 QStringLiteral("Hint: Workbriming.mdb file is used as a template. You should ensure that this "
                                "template contains the latest look up tables etc before you set up a new Master "
                                "Project File."));
        // Fixed size: nothing cut off at the system's font.
        QVERIFY(screen->width() >= screen->sizeHint().width());
        QVERIFY(screen->height() >= screen->sizeHint().height());
    }

    void openingWithoutAFile_data()
    {
        QTest::addColumn<QString>("location");  // "empty", "deleted", "badname"
        QTest::addColumn<QString>("title");
        QTest::newRow("no location") << "empty" << " Unable to find Database File.";
        QTest::newRow("file deleted") << "deleted" << " Unable to find Database File.";
        // 300 letters are more than the 255 bytes common file systems allow in a name, so the
        // lookup itself fails instead of finding nothing. This row expects the title without the
        // closing full stop that the other two have.
        QTest::newRow("name the file system refuses") << "badname" << " Unable to find Database File";
    }

    // The screen says the file is missing and stays open.
    void openingWithoutAFile()
    {
        QFETCH(QString, location);
        QFETCH(QString, title);
        // The location or file is changed before the screen opens, since the message is raised
        // during opening and no button is clicked here.
        if (location == "empty")
            Settings::setLocation(QString());
        else if (location == "deleted")
            QVERIFY(QFile::remove(source));
        else
            Settings::setLocation(outFolder + QLatin1Char('/') + QString(300, QLatin1Char('x')) + ".mdb");
        auto screen = openScreen();
        QCOMPARE(user->shown.size(), 1);
        QVERIFY(user->last().text.startsWith(kMissingText));
        // Only this case checks for the path: the empty location has no path to name.
        if (location == "deleted")
            QVERIFY(user->last().text.contains(QStringLiteral("The file %1 does not exist.").arg(source)));
        QCOMPARE(user->last().title, title);
        QCOMPARE(user->last().icon, Message::Icon::Information);
        QVERIFY(screen->isVisible());
    }

    // The copy holds every row of the master file and opens with the same
    // password; the location stays on the old file.
    void copyHoldsEveryRow()
    {
        auto screen = openScreen();
        const QString typed = outFolder + QStringLiteral("/Second");
        // The name is typed without an extension, and the expected path below has .mdb added to
        // it.
        save(screen.get(), typed);

        QCOMPARE(user->shown.size(), 1);
        QCOMPARE(user->last().text, kSuccessText.arg(typed + QStringLiteral(".mdb")));
        QCOMPARE(user->last().title, QStringLiteral(" Database Replication"));
        QCOMPARE(user->last().icon, Message::Icon::Information);
        QVERIFY(!screen->isVisible());
        const QStringList copied = contents(typed + ".mdb");
        // Also keeps the next comparison honest: an unreadable file gives one line, so two failed
        // reads cannot pass as equal copies.
        QVERIFY(copied.size() > 50);  // the demo file's rows
        QCOMPARE(copied, contents(source));
        // Making a copy does not switch to it. The user opens the new file as a separate step, as
        // the success text says.
        QCOMPARE(Settings::location(), source);
        // The listing includes hidden files, so this also rules out a leftover journal or
        // temporary file.
        QCOMPARE(filesIn(outFolder), QStringList{"Second.mdb"});
    }

    void targetName_data()
    {
        QTest::addColumn<QString>("typed");     // %1 = the out folder
        // The master file lies directly in the scratch folder, so a bare Copy is expected as
        // Copy.mdb there, and out/Relative as out/Relative.mdb.
        QTest::addColumn<QString>("expected");  // the file made, under the scratch folder
        QTest::newRow("bare name: beside the master file") << "Copy" << "Copy.mdb";
        QTest::newRow("name with a blank") << "Job Files 2027" << "Job Files 2027.mdb";
        QTest::newRow("full path") << "%1/Full" << "out/Full.mdb";
        QTest::newRow("relative path: from the master file's folder") << "out/Relative" << "out/Relative.mdb";
        // The extension is added without looking at what was typed, so Typed.mdb becomes
        // Typed.mdb.mdb.
        QTest::newRow("extension typed too") << "Typed.mdb" << "Typed.mdb.mdb";
    }

    // A name is never taken in the process's current folder, which the user
    // cannot see: the success message names the file made.
    void targetName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // An empty folder unlike the master file's. A name wrongly resolved against the current
        // folder would leave its file here.
        const QString current = env->scratchPath(QStringLiteral("current"));
        QVERIFY(QDir().mkpath(current));
        QVERIFY(QDir::setCurrent(current));
        auto screen = openScreen();
        // arg is called only when there is a marker to fill, because QString::arg warns when it
        // finds none.
        save(screen.get(), typed.contains("%1") ? typed.arg(outFolder) : typed);
        const QString made = env->scratchPath(expected);
        QCOMPARE(user->last().title, QStringLiteral(" Database Replication"));
        QCOMPARE(user->last().text, kSuccessText.arg(made));
        QVERIFY(filesIn(current).isEmpty());
        QCOMPARE(contents(made), contents(source));
        // targetFor works out the path from the typed text and the master file alone, and must
        // agree with the place where the screen really wrote.
        QCOMPARE(FrmNewMast::targetFor(typed.contains("%1") ? typed.arg(outFolder) : typed, source), made);
    }

    void existingFileIsReplacedOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Yes: replaced") << true;
        QTest::newRow("No: kept, the screen stays with the name") << false;
    }

    // Typing the name of an existing file asks first, No by default; No
    // leaves the file and the screen as they were.
    void existingFileIsReplacedOnlyWhenConfirmed()
    {
        QFETCH(bool, replace);
        const QString target = outFolder + QStringLiteral("/Old.mdb");
        const QString other = env->makeMasterFile(QStringLiteral("out/Old.mdb"));  // the empty template
        // Makes sure the file prepared here is the one the screen will arrive at from the typed
        // name plus .mdb.
        QCOMPARE(other, target);
        const QStringList before = contents(target);
        // The two files must differ to begin with, or a replaced file could not be told from a
        // kept one.
        QVERIFY(before != contents(source));
        auto screen = openScreen();
        user->answers = {replace ? Message::Answer::Yes : Message::Answer::No};
        save(screen.get(), outFolder + QStringLiteral("/Old"));

        // The question is the first message. After Yes a second one reports the result, so first
        // and last are then different messages.
        const Message question = user->shown.first();
        QCOMPARE(question.buttons, Message::Buttons::YesNo);
        // With No as the default, pressing Enter by habit keeps the existing file.
        QCOMPARE(question.defaultAnswer, Message::Answer::No);
        QVERIFY2(question.text.contains(target), qPrintable(question.text));
        QVERIFY(question.text.contains(QStringLiteral("replace")));
        // Holds for both answers: the old name is the only file, and no half-made copy lies beside
        // it.
        QCOMPARE(filesIn(outFolder), QStringList{"Old.mdb"});
        if (replace) {
            QCOMPARE(user->shown.size(), 2);
            QCOMPARE(user->last().title, QStringLiteral(" Database Replication"));
            QCOMPARE(user->last().text, kSuccessText.arg(target));
            QCOMPARE(contents(target), contents(source));
            QVERIFY(!screen->isVisible());
        } else {
            QCOMPARE(user->shown.size(), 1);
            QCOMPARE(contents(target), before);
            QVERIFY(screen->isVisible());
            QCOMPARE(screen->ui()->txtNew->text(), outFolder + QStringLiteral("/Old"));
            // The whole name is selected, so the next key typed replaces it.
            QCOMPARE(screen->ui()->txtNew->selectedText(), screen->ui()->txtNew->text());
        }
    }

    // Another workstation holds the file locked while it writes: the in-use
    // message, and no file is left behind.
    void sourceInUse()
    {
        DbError error;
        auto writer = Database::open(source, Settings::databasePassword(), &error);
        QVERIFY(writer);
        // An exclusive lock shuts out readers as well in SQLite's rollback journal mode, so the
        // copy cannot even start reading. A plain write transaction, as in
        // copyIsConsistentWhileAnotherWrites, still lets readers in.
        QVERIFY(writer->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        auto screen = openScreen();
        save(screen.get(), outFolder + QStringLiteral("/Busy"));
        // One message in all, so opening the screen on a locked file raised none; it came from the
        // save.
        QCOMPARE(user->shown.size(), 1);
        QCOMPARE(user->last().text, kInUseText);
        QCOMPARE(user->last().title, QStringLiteral(" Database Error!"));
        QCOMPARE(user->last().icon, Message::Icon::Critical);
        QCOMPARE(user->last().buttons, Message::Buttons::Ok);
        QVERIFY(!screen->isVisible());
        QVERIFY(filesIn(outFolder).isEmpty());
        writer->rollback();
    }

    // A write in progress elsewhere (not yet committed) does not stop the
    // copy, and the copy holds the file as it was before that write.
    void copyIsConsistentWhileAnotherWrites()
    {
        // Taken before the writer starts, as the state the copy has to match.
        const QStringList before = contents(source);
        DbError error;
        auto writer = Database::open(source, Settings::databasePassword(), &error);
        QVERIFY(writer);
        QVERIFY(writer->begin());
        QVERIFY(writer->exec(QStringLiteral("INSERT INTO Standard_Task (Standard_Task) VALUES ('Half written')")));
        QVERIFY(writer->exec(QStringLiteral("DELETE FROM Client")));

        // Calls the copy directly, without the screen, so the detail of a failure can be printed.
        const MasterFileCopy::Result result =
            MasterFileCopy::copy(source, outFolder + "/During.mdb", Settings::databasePassword(), quickTimeout());
        QVERIFY2(result.ok(), qPrintable(result.detail));
        // The commit has to get past readers of the file, so it also shows that the copy has let
        // go of the source.
        QVERIFY(writer->commit());
        QCOMPARE(contents(outFolder + "/During.mdb"), before);
        // Proves that the writer's changes did reach the source, and so that the copy was made
        // without them rather than that nothing had changed.
        QVERIFY(contents(source) != before);
    }

    void emptyNameIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing") << "";
        QTest::newRow("blanks") << "   ";
    }

    void emptyNameIsRefused()
    {
        QFETCH(QString, typed);
        // Makes the out folder current, so a file made from an empty name by way of the current
        // folder would show up in the listing.
        QVERIFY(QDir::setCurrent(outFolder));
        auto screen = openScreen();
        save(screen.get(), typed);
        QCOMPARE(user->shown.size(), 1);
        QCOMPARE(user->last().text, QStringLiteral("Please type a file name for the new Master Project File."));
        QCOMPARE(user->last().title, QStringLiteral(" New Master Project File"));
        QVERIFY(screen->isVisible());  // the user types a name and saves again
        QVERIFY(filesIn(outFolder).isEmpty());
        // The same screen is used again, to show that a refusal leaves it ready for a proper name.
        save(screen.get(), QStringLiteral("Named"));
        QCOMPARE(user->last().title, QStringLiteral(" Database Replication"));
        QVERIFY(filesIn(outFolder).isEmpty());  // beside the master file, not in the current folder
        QVERIFY(QFile::exists(QFileInfo(source).absolutePath() + QStringLiteral("/Named.mdb")));
    }

    // A control character in the name is refused with the reason, and the
    // name stays typed: the system would cut the name short at a NUL and
    // write another file (the master's own journal, for one) than the one
    // the message would name.
    void nameWithAControlCharacterIsRefused_data()
    {
        QTest::addColumn<QString>("typed");  // %1 = the out folder, %2 = the master file
        QTest::newRow("NUL inside") << QStringLiteral("%1/nu") + QChar(0) + QStringLiteral("l");
        // With the extension added, the name is Master.mdb-journal, a NUL and .mdb. Cut at the NUL
        // it would be exactly the journal name SQLite uses for Master.mdb.
        QTest::newRow("NUL after the master's journal name") << QStringLiteral("%2-journal") + QChar(0);
        QTest::newRow("tab") << QStringLiteral("%1/a\tb");
        QTest::newRow("line break") << QStringLiteral("%1/a\nb");
        QTest::newRow("escape") << QStringLiteral("%1/a") + QChar(0x1b) + QStringLiteral("b");
        // The C1 controls run from 0x80 to 0x9F, so a check for characters below 0x20 alone would
        // let this one through.
        QTest::newRow("C1 control") << QStringLiteral("%1/a") + QChar(0x85) + QStringLiteral("b");
    }

    void nameWithAControlCharacterIsRefused()
    {
        QFETCH(QString, typed);
        // Plain replacement copes with rows that hold only one of the two markers.
        typed.replace(QStringLiteral("%1"), outFolder).replace(QStringLiteral("%2"), source);
        const QString masterFolder = QFileInfo(source).absolutePath();
        // Both snapshots come before the save: one shows a stray file beside the master, the other
        // a change inside it.
        const QStringList besideMaster = filesIn(masterFolder);
        const QStringList before = contents(source);
        auto screen = openScreen();
        save(screen.get(), typed);

        QCOMPARE(user->shown.size(), 1);
        QVERIFY2(user->last().text.contains(QStringLiteral("control character")), qPrintable(user->last().text));
        QCOMPARE(user->last().title, QStringLiteral(" New Master Project File"));
        QVERIFY(screen->isVisible());
        QCOMPARE(screen->ui()->txtNew->text(), typed);
        // Focus in the field and the whole name selected let the user retype at once.
        QVERIFY(ScreenDriver::hasFocusInWindow(screen->ui()->txtNew));
        QCOMPARE(screen->ui()->txtNew->selectedText(), typed);
        QVERIFY(filesIn(outFolder).isEmpty());
        QCOMPARE(filesIn(masterFolder), besideMaster);
        QCOMPARE(contents(source), before);

        // Corrected, the name is taken.
        save(screen.get(), outFolder + QStringLiteral("/Corrected"));
        QCOMPARE(user->last().title, QStringLiteral(" Database Replication"));
        QCOMPARE(filesIn(outFolder), QStringList{"Corrected.mdb"});
    }

    // Copying the file onto itself would pull it from under its users.
    void theMasterFileItselfIsRefused()
    {
        const QStringList before = contents(source);
        auto screen = openScreen();
        // Dropping the last four characters takes off .mdb. The screen adds it again and so
        // arrives at the master file: Master.mdb, Master, Master.mdb.
        save(screen.get(), source.chopped(4));
        // A single message and no scripted answer: the master file is refused outright, without
        // the offer to replace an existing file.
        QCOMPARE(user->shown.size(), 1);
        QVERIFY2(user->last().text.contains(QStringLiteral("is the master file in use")), qPrintable(user->last().text));
        QVERIFY(screen->isVisible());
        QCOMPARE(contents(source), before);
    }

    void failureIsReported_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("reason");  // part of the message
        QTest::newRow("folder missing") << "nofolder" << "does not exist";
        QTest::newRow("folder not writable") << "readonly" << "permission";
        QTest::newRow("name of a folder") << "isfolder" << "is a folder";
        QTest::newRow("master file gone") << "nosource" << "could not be found";
        QTest::newRow("master file not a database") << "junk" << "not a master project file";
    }

    // Failures other than a file in use are reported (critical, " Database
    // Error!"), the screen closes, no partial file stays and the old target
    // is untouched.
    void failureIsReported()
    {
        QFETCH(QString, situation);
        QFETCH(QString, reason);
        // The folder whose listing is compared before and after. It changes together with typed
        // when the read-only case has to move elsewhere.
        QString folder = outFolder;
        QString typed = outFolder + QStringLiteral("/New");
        if (situation == "nofolder") {
            typed = outFolder + QStringLiteral("/missing/New");
        } else if (situation == "readonly") {
            // Without the write right no file can be made here, while read and execute still let
            // filesIn list the folder.
            QVERIFY(QFile::setPermissions(outFolder, QFile::ReadOwner | QFile::ExeOwner));
            if (::access(QFile::encodeName(outFolder).constData(), W_OK) == 0) {
                folder = QStringLiteral("/sys");  // permissions do not bind this user; /sys refuses files
                typed = folder + QStringLiteral("/New");
            }
        } else if (situation == "isfolder") {
            // The folder carries the extension because the typed New becomes New.mdb before it is
            // looked up.
            QVERIFY(QDir().mkpath(outFolder + QStringLiteral("/New.mdb")));
        } else if (situation == "nosource") {
            QVERIFY(QFile::remove(source));
        } else if (situation == "junk") {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 3000 bytes of one letter: the file exists and can be read, but it is no database.
            f.write(QByteArray(3000, 'x'));
        }
        const QStringList filesBefore = filesIn(folder);
        auto screen = openScreen();
        // Drops anything said on opening, such as the missing file message of the nosource case,
        // so that the count below covers the save alone.
        user->clear();
        save(screen.get(), typed);
        // The write right is given back before the checks, because a failed check leaves the
        // function at once and cleanup would then meet a read-only folder.
        QFile::setPermissions(outFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(user->shown.size(), 1);
        QVERIFY2(user->last().text.startsWith(QStringLiteral("No new Master Project File was made.")),
                 qPrintable(user->last().text));
        QVERIFY2(user->last().text.contains(reason), qPrintable(user->last().text));
        QCOMPARE(user->last().title, QStringLiteral(" Database Error!"));
        QCOMPARE(user->last().icon, Message::Icon::Critical);
        // Unlike a refused name, which keeps the screen open for another try, a failed copy closes
        // it.
        QVERIFY(!screen->isVisible());
        QCOMPARE(filesIn(folder), filesBefore);
    }

    void cancelClosesWithoutCopying()
    {
        QVERIFY(QDir::setCurrent(outFolder));
        auto screen = openScreen();
        screen->ui()->txtNew->setText(QStringLiteral("Never"));
        QTest::mouseClick(screen->ui()->cmdCancel, Qt::LeftButton);
        QVERIFY(!screen->isVisible());
        QVERIFY(filesIn(outFolder).isEmpty());
        // Cancel drops the typed name without asking.
        QVERIFY(user->shown.isEmpty());
    }

    // Through the main window: File > New Project Master File, a bare name
    // after Help (the program's folder is current) lands beside the master
    // file in use, then File > Open on the new file, whose screens then open.
    void madeThenOpenedFromTheMainWindow()
    {
        registerAllScreens();
        const QString program = env->scratchPath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program));
        // Has to be set before Help is chosen, since Help makes this folder the current one.
        ProgramFolder::setPath(program);
        QDir::setCurrent(outFolder);

        // A local object, so the window and its screens are gone before cleanup takes away the
        // messages and the environment.
        MdiMain w;
        w.show();
        w.findChild<QAction *>(QStringLiteral("mnuHelpTop"))->trigger();
        // Clears whatever Help had to say.
        user->clear();
        w.findChild<QAction *>(QStringLiteral("mnuFileNew"))->trigger();
        // The window keeps this screen, so the pointer is only borrowed. It is not used after the
        // save, which closes the screen.
        auto *screen = qobject_cast<FrmNewMast *>(w.screens()->find(QStringLiteral("frmNewMast")));
        QVERIFY(screen);
        // QMdiArea wraps a widget in a QMdiSubWindow, and the title bar buttons belong to that
        // frame.
        auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
        QVERIFY(frame);
        QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(frame->windowFlags() & Qt::WindowMinimizeButtonHint));
        save(screen, QStringLiteral("Branch"));
        QCOMPARE(user->last().title, QStringLiteral(" Database Replication"));
        const QString made = QFileInfo(source).absolutePath() + QStringLiteral("/Branch.mdb");
        QCOMPARE(user->last().text, kSuccessText.arg(made));
        QVERIFY(QFile::exists(made));
        // The out folder was current at the start and the program folder after Help, so a file in
        // either would mean that the bare name followed the current folder.
        QVERIFY(filesIn(outFolder).isEmpty());
        QVERIFY(filesIn(program).isEmpty());
        // The title shows the file in use, which is still the old one after the copy.
        QCOMPARE(w.windowTitle(), QStringLiteral("Tallyvane - ") + source);

        // Queued before the trigger, because File > Open takes its choice from this list while the
        // menu action runs.
        user->filesToOpen << made;
        w.findChild<QAction *>(QStringLiteral("mnuFileOp"))->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("Tallyvane - ") + made);
        user->clear();
        // A screen that opens from the new file without a message shows that the copy can be
        // worked with, not only read.
        QVERIFY(w.screens()->show(QStringLiteral("frmEmp")));
        QVERIFY(user->shown.isEmpty());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here for Q_OBJECT to
// link.
QTEST_MAIN(TestNewMaster)
#include "tst_newmaster.moc"
