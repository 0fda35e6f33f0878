/*
 * Checks the files that ship beside the programs against what the desktop and the command line
 * make of them. Setup compiles a private MIME database and points this process at it, and the file
 * type test then asks Qt to classify sample files. The other tests read the desktop entry and
 * manual pages as text, or run the admin tool and compare its output with the help text built into
 * this test.
 */
#include "TestEnvironment.h"

#include "cli/TallyvaneAdminHelp.h"
#include "cli/TallyvaneHelp.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

// What an installation tells the desktop and the user: the type of master
// project files, the desktop entry, and manual pages that say what --help
// says.
class TestPackaging : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

    // A file that cannot be opened and an empty one both give an empty string, so callers check
    // for that before using the text.
    static QString readText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = env->scratchPath(name);
        QFile file(path);
        // The path is returned only if every byte was accepted. A failed open, a short write and
        // an error value of -1 all give an empty string.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
    }
    // A manual page's text as it reads: requests left out, escapes undone,
    // blanks collapsed.
    static QString manText(const QString &page)
    {
        QStringList text;
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            // A bold line (.B) is text; other requests are not.
            if (line.startsWith(QLatin1Char('.')) && !line.startsWith(QStringLiteral(".B ")))
                continue;
            // Drops the three characters of ".B " and keeps the rest of the line as text.
            QString plain = line.startsWith(QStringLiteral(".B ")) ? line.mid(3) : line;
            plain.replace(QStringLiteral("\\&"), QString()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
            // This has to come after the other escapes. The page text "\e-" stands for a backslash
            // and a hyphen; undone first, it would become "\-" and then lose its backslash. Other
            // escapes are left as they are, so a help line written with one on the page would not
            // be found.
            plain.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
            text << plain;
        }
        // Joining with blanks lets a help line match even where the page breaks it over several
        // source lines.
        return text.join(QLatin1Char(' ')).simplified();
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TestEnvironment>();
        // The desktop's MIME database as a system with the package installed
        // has it: the shared database and the package's type, compiled
        // together by update-mime-database, in folders of this test only.
        const QString share = env->scratchPath(QStringLiteral("share"));
        const QString packages = share + QStringLiteral("/mime/packages");
        QVERIFY(QDir().mkpath(packages));
        const QString shared = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        // Skipping in initTestCase() skips all the test functions of this class, including those
        // that need no MIME database.
        if (!QFile::exists(shared) || update.isEmpty())
            QSKIP("the shared MIME database (shared-mime-info) is not installed");
        QVERIFY(QFile::copy(shared, packages + QStringLiteral("/freedesktop.org.xml")));
        const QString source = QFINDTESTDATA("../src/resources/tallyvane-mime.xml");
        QVERIFY(!source.isEmpty());
        QVERIFY(QFile::copy(source, packages + QStringLiteral("/tallyvane.xml")));
        const QString empty = env->scratchPath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(empty));
        // The user's data folder points to an empty directory, so types installed for the person
        // running the test cannot affect the result. Both variables are set before the first
        // QMimeDatabase is used here.
        qputenv("XDG_DATA_HOME", empty.toLocal8Bit());
        qputenv("XDG_DATA_DIRS", share.toLocal8Bit());
        // execute() waits for the tool and returns its exit code, or a negative value if it could
        // not start or crashed, so 0 means the database was built.
        QCOMPARE(QProcess::execute(update, {share + QStringLiteral("/mime")}), 0);
    }

    void masterFilesHaveTheirOwnType()
    {
        if (TestEnvironment::onServer())
            QSKIP("the master project is on a server");
        QMimeDatabase types;
        const QString master = env->makeMasterFile(QStringLiteral("master.mdb"));
        QCOMPARE(types.mimeTypeForFile(master).name(), QStringLiteral("application/x-tallyvane-master"));
        // The repeated byte is meant to match no known content, which leaves the .mdb name to
        // decide the type.
        const QString other = writeFile(QStringLiteral("other.mdb"), QByteArray(4096, '\x5a'));
        QCOMPARE(types.mimeTypeForFile(other).name(), QStringLiteral("application/x-tallyvane-master"));
        // An Access database carries the Access type's magic, which decides.
        QByteArray jet("\x00\x01\x00\x00Standard Jet DB\x00", 20);
        // The header above is given its length of 20 explicitly: 4 bytes, the 15 characters of the
        // name and a closing zero. Without it the array would end at the leading zero byte and be
        // empty. The padding brings the file to 4116 bytes.
        jet.append(QByteArray(4096, '\0'));
        const QString access = writeFile(QStringLiteral("access.mdb"), jet);
        QCOMPARE(types.mimeTypeForFile(access).name(), QStringLiteral("application/vnd.ms-access"));
    }

    void desktopEntryOpensOnlyMasterFiles()
    {
        const QString entry = readText(QFINDTESTDATA("../src/resources/tallyvane.desktop.in"));
        QVERIFY(!entry.isEmpty());
        // The multiline option lets ^ and $ match at each line and not just at the ends of the
        // file. The whole value is captured, so a second type added to the entry would fail the
        // comparison.
        const QRegularExpression mimeLine(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption);
        QCOMPARE(mimeLine.match(entry).captured(1), QStringLiteral("application/x-tallyvane-master;"));
    }

    void manPagesSayWhatHelpSays_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("help");
        QTest::newRow("tallyvane") << "tallyvane.1" << QString::fromUtf8(kTallyvaneHelp);
        QTest::newRow("tallyvane-admin") << "tallyvane-admin.1" << QString::fromUtf8(kTallyvaneAdminHelp);
    }
    void manPagesSayWhatHelpSays()
    {
        QFETCH(QString, page);
        QFETCH(QString, help);
        const QString man = readText(QStringLiteral(TALLYVANE_MAN_DIR "/") + page);
        QVERIFY2(!man.isEmpty(), qPrintable(page));
        // The literal reads .\" on the page, which is how a comment line starts in a manual page
        // source.
        QVERIFY(man.startsWith(QStringLiteral(".\\\"")));
        QVERIFY(man.contains(QStringLiteral("\n.SH SYNOPSIS\n")));
        const QString text = manText(man);
        const QStringList lines = help.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Guards the loop below, which would pass without checking anything if the help text were
        // empty.
        QVERIFY(lines.size() > 5);
        QCOMPARE(lines.first(), QStringLiteral("usage:"));
        // The comparison runs one way: each help line after "usage:" has to appear on the page,
        // but the page may say more. Blanks are collapsed on both sides, so indentation does not
        // count.
        for (const QString &line : lines.mid(1))
            QVERIFY2(text.contains(line.simplified()), qPrintable(page + ": " + line));
    }

    void adminHelpOnRequest()
    {
        // The tool's path comes from the environment, so this test can be skipped where none is
        // provided.
        const QString admin = qEnvironmentVariable("TALLYVANE_ADMIN");
        if (admin.isEmpty())
            QSKIP("the admin tool's path is not given");
        QProcess tool;
        tool.start(admin, {QStringLiteral("--help")});
        // Also false if the tool could not be started, so the exit code is read only after a
        // finished run.
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(kTallyvaneAdminHelp));
        // Used wrongly, the same text on standard error, status 2.
        tool.start(admin, {QStringLiteral("no-such-command")});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(tool.readAllStandardError()), QString::fromUtf8(kTallyvaneAdminHelp));
    }
};

QTEST_MAIN(TestPackaging)
#include "tst_packaging.moc"
