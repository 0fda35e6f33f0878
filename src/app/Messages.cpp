/*
 * Shows the program's messages as modal message boxes and hands back the user's answer. The
 * helpers fill in a Message and pass it to show, which looks up the presenter at every call, so a
 * replacement takes effect with the next message. A question's answer comes back to the helpers'
 * callers as a plain true or false.
 */
#include "app/Messages.h"

#include <QMessageBox>

namespace {

class MessageBoxPresenter : public MessagePresenter
{
public:
    Message::Answer present(QWidget *parent, const Message &message) override
    {
        QMessageBox box(parent);
        box.setText(message.text);
        box.setWindowTitle(message.title);
        switch (message.icon) {
        case Message::Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Message::Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Message::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Message::Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        if (message.buttons == Message::Buttons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // Any default other than No, even Ok, makes Yes the button that Enter presses.
            box.setDefaultButton(message.defaultAnswer == Message::Answer::No ? QMessageBox::No : QMessageBox::Yes);
            // Esc or closing the box counts as No, also where Enter means Yes, so dismissing a
            // question does not agree to it.
            box.setEscapeButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? Message::Answer::Yes : Message::Answer::No;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Message::Answer::Ok;
    }
};

MessageBoxPresenter &boxes()
{
    static MessageBoxPresenter presenter;
    return presenter;
}

// Not owned: an installed presenter must stay alive until setPresenter replaces it or puts null
// here.
MessagePresenter *g_presenter = nullptr;

} // namespace

namespace Messages {

Message::Answer show(QWidget *parent, const Message &message)
{
    return presenter()->present(parent, message);
}

void inform(QWidget *parent, const QString &text, const QString &title)
{
    show(parent, {text, title, Message::Icon::Information, Message::Buttons::Ok});
}

bool ask(QWidget *parent, const QString &text, const QString &title)
{
    return show(parent, {text, title, Message::Icon::Question, Message::Buttons::YesNo}) == Message::Answer::Yes;
}

bool confirm(QWidget *parent, const QString &text, const QString &title)
{
    Message message{text, title, Message::Icon::Question, Message::Buttons::YesNo};
    message.defaultAnswer = Message::Answer::No;
    return show(parent, message) == Message::Answer::Yes;
}

void setPresenter(MessagePresenter *p)
{
    g_presenter = p;
}

MessagePresenter *presenter()
{
    return g_presenter ? g_presenter : &boxes();
}

} // namespace Messages
