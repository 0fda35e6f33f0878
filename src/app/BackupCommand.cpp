/*
 * Leads the user from a file dialog to a finished copy of the master file. The chosen path goes
 * round a loop of dialog and refusal until it is accepted or the user cancels, which ends the
 * command without a message. The copy is then made under a wait cursor, and its result decides
 * between an error message and a confirmation.
 */
#include "app/BackupCommand.h"

#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/Refusals.h"
#include "app/ScreenSupport.h"
#include "db/DataLocation.h"
#include "db/MasterFileBackup.h"
#include "db/Settings.h"

#include <QDateTime>
#include <QDir>

namespace BackupCommand {

namespace {

const QString kTitle = QStringLiteral("Back Up Master File");

void showFailure(QWidget *parent, const QString &text)
{
    Message m;
    m.title = kTitle;
    m.text = text;
    m.icon = Message::Icon::Critical;
    Messages::show(parent, m);
}

} // namespace

void run(QWidget *parent)
{
    // Read once, so that the suggested name, the refusal check and the copy all refer to the same
    // master file.
    const QString master = Settings::location();
    const QString folder = DataLocation::backupFolder();
    QDir().mkpath(folder);
    SaveFileRequest request;
    request.title = kTitle;
    request.suggestedPath =
        QDir(folder).filePath(MasterFileBackup::fileNameFor(master, QDateTime::currentDateTime()));
    request.filters = {QStringLiteral("Master project files (*.mdb)"), QStringLiteral("All files (*)")};
    SaveFileChoice choice = Dialogs::saveFile(parent, request);
    // A name no backup may take is refused before anything is written, and
    // the dialog comes back with that name to be corrected.
    while (!choice.cancelled()) {
        const QString refusal = Refusals::copyTargetRefusal(master, choice.path);
        if (refusal.isEmpty())
            break;
        Messages::inform(parent, refusal + QStringLiteral(" Please choose another name for the backup."), kTitle);
        request.suggestedPath = choice.path;
        choice = Dialogs::saveFile(parent, request);
    }
    if (choice.cancelled())
        return;
    MasterFileCopy::Result result;
    {
        // The enclosing block ends the life of wait together with the copy, so its destructor has
        // run before a message box opens.
        WaitCursor wait;
        result = MasterFileCopy::copy(master, choice.path, Settings::databasePassword());
    }
    if (!result.ok()) {
        showFailure(parent, MasterFileBackup::failureText(result, choice.path));
        return;
    }
    Messages::inform(parent,
                     QStringLiteral("The master file was backed up to %1.").arg(QDir::toNativeSeparators(choice.path)),
                     kTitle);
}

} // namespace BackupCommand
