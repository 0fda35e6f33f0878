#pragma once

#include "app/Dialogs.h"
#include "app/Messages.h"

#include <QList>
#include <QStringList>

// Stands in for the user at message boxes and dialogs: records every message
// shown and answers questions from a script (Yes when the script is empty).
// Installs itself on construction and restores the real boxes when destroyed.
class ScriptedMessages : public MessagePresenter, public DialogPresenter
{
public:
    ScriptedMessages();
    ~ScriptedMessages() override;

    QList<Message> shown;
    QList<Message::Answer> answers;     // consumed in order by Yes/No questions
    QStringList filesToOpen;            // consumed by openFile; empty text = cancel
    QList<OpenFileRequest> openRequests;
    QList<SaveFileChoice> filesToSave;  // consumed by saveFile; none left = cancel
    QList<SaveFileRequest> saveRequests;
    QList<bool> printerAnswers;         // consumed by choosePrinter (false when empty)
    QString printToPdf;                 // when set, an accepted printer writes this PDF file
    int printerRequests = 0;
    int pageSetupRequests = 0;          // page set-up is always cancelled
    QList<std::optional<ServerChoice>> serversToChoose;  // consumed by chooseServer; none = cancel
    QList<ServerChoice> serverRequests;
    QList<std::optional<PasswordAnswer>> passwordsToGive;  // consumed by askPassword; none = cancel
    QList<PasswordRequest> passwordRequests;

    Message::Answer present(QWidget *parent, const Message &message) override;
    QString openFile(QWidget *parent, const OpenFileRequest &request) override;
    SaveFileChoice saveFile(QWidget *parent, const SaveFileRequest &request) override;
    bool choosePrinter(QWidget *parent, QPrinter *printer) override;
    bool pageSetup(QWidget *parent, QPrinter *printer) override;
    std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial) override;
    std::optional<PasswordAnswer> askPassword(QWidget *parent, const PasswordRequest &request) override;

    Message last() const { return shown.isEmpty() ? Message() : shown.last(); }
    void clear() { shown.clear(); }
};
