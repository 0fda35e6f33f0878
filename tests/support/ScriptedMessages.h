#pragma once

#include "app/Dialogs.h"
#include "app/Messages.h"
#include "masters/ListImport.h"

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

    // The user at an import's preview: maps the headings named ("Heading=
    // Column"), sets the options and presses Import when accept is set and
    // the preview lets it (the plan can be written); none left = Cancel.
    struct ImportAnswer {
        bool accept = true;
        ImportOptions options;
        QStringList mappings;
    };
    QList<ImportAnswer> importAnswers;
    QList<ImportPlan> importPreviews;   // the plan each preview showed last

    Message::Answer present(QWidget *parent, const Message &message) override;
    QString openFile(QWidget *parent, const OpenFileRequest &request) override;
    SaveFileChoice saveFile(QWidget *parent, const SaveFileRequest &request) override;
    bool choosePrinter(QWidget *parent, QPrinter *printer) override;
    bool pageSetup(QWidget *parent, QPrinter *printer) override;
    std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial) override;
    std::optional<PasswordAnswer> askPassword(QWidget *parent, const PasswordRequest &request) override;
    bool previewImport(QWidget *parent, ListImport &import, const ImportPlanner &plan, ImportOptions *options) override;

    Message last() const { return shown.isEmpty() ? Message() : shown.last(); }
    void clear() { shown.clear(); }
};
