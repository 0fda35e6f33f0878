#include "app/ScreenSupport.h"

#include "app/LockWaitCursor.h"
#include "app/Messages.h"
#include "app/PasswordPrompt.h"
#include "app/RoleGate.h"
#include "db/Availability.h"
#include "db/Formatting.h"
#include "db/RecordSet.h"
#include "db/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

std::shared_ptr<Database> openScreenDatabase(QWidget *screen, const QList<RecordSet *> &recordSets)
{
    installReadFailureReporting();
    LockWaitCursor::install();
    Availability::Result result;
    for (;;) {
        {
            WaitCursor busy;
            result = Availability::check(recordSets);
        }
        // A password that does not open the master project is asked for
        // rather than only named as a setting.
        if (result.error.kind != DbError::WrongPassword || !PasswordPrompt::askAfterRefusal(screen, Settings::location()))
            break;
    }
    if (!result.ok()) {
        const Availability::Message m = Availability::messageFor(result.error);
        Messages::inform(screen, m.text, m.title);
        return result.db;
    }
    // The main window's menu and toolbar follow the role of the login.
    if (result.db)
        RoleGate::Announcer::instance()->announce(result.db->loginRole());
    return result.db;
}

namespace {

// The screen a record set belongs to: its nearest widget owner, or the
// window the user is working in.
QWidget *screenOf(RecordSet *recordSet)
{
    for (QObject *o = recordSet ? recordSet->parent() : nullptr; o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget *>(o);
    }
    return QApplication::activeWindow();
}

void tellReadFailure(RecordSet *recordSet, const DbError &error)
{
    // A value another program wrote that cannot be read is said once per
    // screen; any other failed read every time, but once for all the record
    // sets that failed in the same action.
    static const char *const reported = "tallyvaneUnreadableDataReported";
    static bool pending = false;
    QWidget *screen = screenOf(recordSet);
    if (error.kind == DbError::UnreadableData && screen) {
        if (screen->property(reported).toBool())
            return;
        screen->setProperty(reported, true);
    }
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, qApp, [target = QPointer<QWidget>(screen), error] {
        const Availability::Message m = Availability::messageFor(error);
        Messages::inform(target, m.text, m.title);
        pending = false;
    });
}

} // namespace

void installReadFailureReporting()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    RecordSet::setReadFailureHandler(&tellReadFailure);
}

QDate dateInUserOrder(int first, int second, int year)
{
    const QString format = Formatting::regionalLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    const bool dayFirst = day >= 0 && month >= 0 && day < month;
    return dayFirst ? QDate(year, second, first) : QDate(year, first, second);
}

void placeNearTopCentre(QWidget *window, int topMargin)
{
    QWidget *frame = window;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame = sub;
    QRect area;
    if (frame->parentWidget())
        area = frame->parentWidget()->rect();
    else if (QScreen *s = frame->screen())
        area = s->availableGeometry();
    else
        return;
    const int x = area.left() + qMax(0, (area.width() - frame->width()) / 2);
    frame->move(x, area.top() + qMin(topMargin, qMax(0, area.height() - frame->height())));
}

void BannerLabel::attach(QLabel *label)
{
    if (!label || label->property("tallyvaneBanner").toBool())
        return;
    label->setProperty("tallyvaneBanner", true);
    new BannerLabel(label);
}

BannerLabel::BannerLabel(QLabel *label) : QObject(label), m_label(label)
{
    QFont f = label->font();
    f.setBold(true);
    f.setCapitalization(QFont::AllUppercase);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: #00ff00; background-color: #004040; padding: 4px; }"));
    if (label->parentWidget())
        label->parentWidget()->installEventFilter(this);
    stretch();
}

bool BannerLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label->parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        stretch();
    return QObject::eventFilter(watched, event);
}

void BannerLabel::stretch()
{
    QWidget *parent = m_label->parentWidget();
    if (!parent)
        return;
    // A layout already stretches the label across the window.
    if (parent->layout() && parent->layout()->indexOf(m_label) >= 0)
        return;
    m_label->setGeometry(0, m_label->y(), parent->width(), m_label->height());
}

QStringList columnTexts(RecordSet &recordSet)
{
    QStringList texts;
    if (recordSet.columnCount() == 0)
        return texts;
    recordSet.fetchAll();
    texts.reserve(recordSet.loadedRowCount());
    for (int r = 0; r < recordSet.loadedRowCount(); ++r)
        texts << Formatting::displayText(recordSet.valueAt(r, 0));
    return texts;
}

void fillListBox(QComboBox *box, const QStringList &texts)
{
    const QString typed = box->currentText();
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(texts);
    if (box->isEditable())
        box->setEditText(typed);
    else
        box->setCurrentIndex(-1);

    // A box measures every item for its size by default: thousands of text
    // shapings when it first shows.  Its width is taken from the longest text
    // instead (measured once), in widths of the letter the box counts in; it
    // only grows, so a list read again does not make the window jump.
    constexpr int kMostCharacters = 40;
    const QString *longest = nullptr;
    for (const QString &t : texts) {
        if (!longest || t.size() > longest->size())
            longest = &t;
    }
    int characters = 7;
    if (longest) {
        const QFontMetrics metrics = box->fontMetrics();
        const int letter = std::max(1, metrics.horizontalAdvance(QLatin1Char('X')));
        characters = std::max(characters, (metrics.horizontalAdvance(*longest) + letter - 1) / letter);
    }
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(std::min(kMostCharacters, std::max(characters, box->minimumContentsLength())));
}

void refillListBox(QComboBox *box, RecordSet &source, const QString &column, bool keepMissingText)
{
    const QString text = box->currentText();
    QStringList items;
    const int c = source.columnIndex(column);
    if (c >= 0) {
        source.fetchAll();
        for (int r = 0; r < source.loadedRowCount(); ++r)
            items << Formatting::displayText(source.valueAt(r, c));
    }
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown == items)
        return;
    {
        const QSignalBlocker blocker(box);
        fillListBox(box, items);
        if (!box->isEditable()) {
            int index = items.indexOf(text);
            if (index < 0 && keepMissingText && !text.isEmpty()) {
                box->addItem(text);
                index = box->count() - 1;
            }
            box->setCurrentIndex(index);
        }
    }
    if (box->currentText() != text)
        emit box->currentTextChanged(box->currentText());
}

bool selectListedRow(const QComboBox *box, RecordSet &source, const QString &column)
{
    const QString text = box->currentText();
    if (text.isEmpty() || source.columnCount() == 0) {
        if (!source.lastError())  // a list that could not be read keeps saying why
            source.moveTo(-1);
        return false;
    }
    const int index = box->currentIndex();
    const int c = source.columnIndex(column);
    if (index >= 0 && box->itemText(index) == text && c >= 0 && index < source.loadedRowCount()
        && Formatting::displayText(source.valueAt(index, c)) == text)
        return source.moveTo(index) && source.hasCurrent();
    return source.findFirst(column, text);
}
