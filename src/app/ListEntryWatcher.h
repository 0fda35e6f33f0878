#pragma once

#include <QObject>

class QComboBox;

// Tells a screen when the user enters one of its drop-down lists: a click on
// the box (its arrow or its text), or focus arriving from the keyboard (Tab,
// Backtab, a shortcut).  Screens read a list afresh at that moment, so that
// names written elsewhere since the screen opened are offered.
class ListEntryWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ListEntryWatcher(QObject *parent);
    void watch(QComboBox *box);

signals:
    void clicked(QComboBox *box);
    void enteredByKeyboard(QComboBox *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The box and its text field as they were when watching began: events
    // arrive while a screen is being torn down, when the box may no longer
    // be asked for its parts.
    struct Watched {
        QObject *box;
        QObject *edit;
    };
    QList<Watched> m_boxes;
};
