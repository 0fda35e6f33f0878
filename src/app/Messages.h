#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through here, so that the exact
// text, title, icon and buttons live in one place and tests can answer the
// questions instead of a user.
struct Message
{
    enum class Icon { Information, Question, Warning, Critical };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    QString text;
    QString title;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    // The answer Enter gives to a Yes/No question.
    Answer defaultAnswer = Answer::Yes;
};

class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    virtual Message::Answer present(QWidget *parent, const Message &message) = 0;
};

namespace Messages {

// Shows a message through the current presenter (message boxes unless a
// test installed its own).
Message::Answer show(QWidget *parent, const Message &message);
// An OK box with the information icon.
void inform(QWidget *parent, const QString &text, const QString &title);
// A Yes/No question with the question icon; true for Yes.
bool ask(QWidget *parent, const QString &text, const QString &title);
// A Yes/No question whose default answer is No, for what cannot be undone
// (deleting, replacing a file): true only when the user chose Yes.
bool confirm(QWidget *parent, const QString &text, const QString &title);

// Replaces the presenter (tests); null restores message boxes.
void setPresenter(MessagePresenter *presenter);
MessagePresenter *presenter();

} // namespace Messages
