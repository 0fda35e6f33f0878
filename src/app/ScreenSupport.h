#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

class Database;
struct DbError;
class QComboBox;
class QLabel;
class QWidget;
class RecordSet;

// Conventions every screen shares.

// The arrow-with-hourglass pointer for as long as the object lives.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The availability check as a screen runs it when it opens: the busy pointer,
// the master file opened with the password, the record sets pointed at it.
// On failure the screen's message is shown (the fixed missing-file message,
// or a clear one for a wrong password, a file that is not a master file or a
// locked file) and null is returned: the screen must then close.
std::shared_ptr<Database> openScreenDatabase(QWidget *screen, const QList<RecordSet *> &recordSets);

// Makes every failed read of a record set tell the user, through the
// screen's message for the failure (a damaged file suggests a backup, a lost
// server connection names the server), so that no screen ever shows a
// failed read as an empty list.  Record sets that meet a stored value they
// cannot read (the wrong kind or out of range, written by another program)
// make their screen say so once.  openScreenDatabase() installs it.
void installReadFailureReporting();


// The date that a short date written as "first/second/year" stands for in
// the user's date order: day first where the regional short date puts the
// day first, month first otherwise ("1/12/2099" is 1 December or 12 January).
QDate dateInUserOrder(int first, int second, int year);

// The texts of the first column of every row of the record set's source
// (read whole).  Lists are read with a query of the one column shown.
QStringList columnTexts(RecordSet &recordSet);

// Puts the texts into a list box in one go, keeping the text it shows (an
// editable box keeps what was typed; a list-only box is left with nothing
// chosen), without signalling a change.  The box's width follows the length
// of its longest text instead of measuring every item, which costs more than
// reading the list.
void fillListBox(QComboBox *box, const QStringList &texts);

// Fills a list box from a column of its record set (read whole), keeping
// the text it shows.  A list-only box whose text is no longer listed either
// keeps it as an extra item (keepMissingText) or is cleared, which counts as
// a change of its text.  Nothing happens when the box already lists them.
void refillListBox(QComboBox *box, RecordSet &source, const QString &column, bool keepMissingText);

// Makes the row that a list box's chosen item came from current: the row at
// the item's position when the box was filled from this record set and
// still shows that text, otherwise the first row with that text.  No
// current row, and false, when nothing matches.
bool selectListedRow(const QComboBox *box, RecordSet &source, const QString &column);

// Places a top-level or child window horizontally centred in the area that
// holds it, topMargin pixels below the top edge.
void placeNearTopCentre(QWidget *window, int topMargin = 30);

// Styles a label as the screen banner (bold capitals, bright green on dark
// teal) and keeps it stretched across its parent's width on every resize.
class BannerLabel : public QObject
{
    Q_OBJECT

public:
    static void attach(QLabel *label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit BannerLabel(QLabel *label);
    void stretch();

    QLabel *m_label;
};
