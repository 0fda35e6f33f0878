/*
 * Answers the program's message boxes and dialogs from lists that a test fills beforehand. The
 * constructor registers the object as presenter for both kinds, and the destructor clears both.
 * Each request is recorded or counted, then the next scripted answer is taken from the front of
 * its list; an empty list gives a fixed default, which is Yes for questions and refusal or cancel
 * for dialogs.
 */
#include "ScriptedMessages.h"

#include <QPrinter>

ScriptedMessages::ScriptedMessages()
{
    Messages::setPresenter(this);
    Dialogs::setPresenter(this);
}

ScriptedMessages::~ScriptedMessages()
{
    Messages::setPresenter(nullptr);
    Dialogs::setPresenter(nullptr);
}

Message::Answer ScriptedMessages::present(QWidget *, const Message &message)
{
    shown << message;
    // A box with only an OK button takes nothing from the script, so answers needs entries for
    // real questions only.
    if (message.buttons == Message::Buttons::Ok)
        return Message::Answer::Ok;
    return answers.isEmpty() ? Message::Answer::Yes : answers.takeFirst();
}

QString ScriptedMessages::openFile(QWidget *, const OpenFileRequest &request)
{
    openRequests << request;
    return filesToOpen.isEmpty() ? QString() : filesToOpen.takeFirst();
}

bool ScriptedMessages::pageSetup(QWidget *, QPrinter *)
{
    ++pageSetupRequests;
    return false;
}

bool ScriptedMessages::choosePrinter(QWidget *, QPrinter *printer)
{
    ++printerRequests;
    const bool accepted = printerAnswers.isEmpty() ? false : printerAnswers.takeFirst();
    // An accepted printer is turned into a PDF writer, so the caller's print job ends up in a file
    // the test can read.
    if (accepted && !printToPdf.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printToPdf);
    }
    return accepted;
}

SaveFileChoice ScriptedMessages::saveFile(QWidget *, const SaveFileRequest &request)
{
    saveRequests << request;
    return filesToSave.isEmpty() ? SaveFileChoice() : filesToSave.takeFirst();
}

std::optional<ServerChoice> ScriptedMessages::chooseServer(QWidget *, const ServerChoice &initial)
{
    serverRequests << initial;
    return serversToChoose.isEmpty() ? std::nullopt : serversToChoose.takeFirst();
}

std::optional<PasswordAnswer> ScriptedMessages::askPassword(QWidget *, const PasswordRequest &request)
{
    passwordRequests << request;
    return passwordsToGive.isEmpty() ? std::nullopt : passwordsToGive.takeFirst();
}

bool ScriptedMessages::previewImport(QWidget *, ListImport &import, const ImportPlanner &plan, ImportOptions *options)
{
    if (importAnswers.isEmpty()) {
        // Even a cancelled preview is planned, with default options, so that the test can inspect
        // what the user would have seen.
        importPreviews << plan(ImportOptions());
        return false;
    }
    const ImportAnswer answer = importAnswers.takeFirst();
    for (const QString &mapping : answer.mappings) {
        QString error;
        import.mapHeading(mapping, &error);
    }
    // The headings are mapped before planning so that the recorded plan can take them into
    // account.
    const ImportPlan shown = plan(answer.options);
    importPreviews << shown;
    // The caller's options are written only on acceptance; a refusal leaves them as they were.
    if (!answer.accept || !shown.canWrite(answer.options))
        return false;
    *options = answer.options;
    return true;
}
