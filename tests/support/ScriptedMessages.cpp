#include "ScriptedMessages.h"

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
    if (message.buttons == Message::Buttons::Ok)
        return Message::Answer::Ok;
    return answers.isEmpty() ? Message::Answer::Yes : answers.takeFirst();
}

QString ScriptedMessages::openFile(QWidget *, const OpenFileRequest &request)
{
    openRequests << request;
    return filesToOpen.isEmpty() ? QString() : filesToOpen.takeFirst();
}

bool ScriptedMessages::choosePrinter(QWidget *, QPrinter *)
{
    ++printerRequests;
    return printerAnswers.isEmpty() ? false : printerAnswers.takeFirst();
}

std::optional<ServerChoice> ScriptedMessages::chooseServer(QWidget *, const ServerChoice &initial)
{
    serverRequests << initial;
    return serversToChoose.isEmpty() ? std::nullopt : serversToChoose.takeFirst();
}
