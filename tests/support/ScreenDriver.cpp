/*
 * Sends widgets the events and signals that a user's actions would cause, and reads back what they
 * show. choose() goes through click() first, so a screen that refills its list on the press has
 * done so before the item is looked up. StatusBarStandIn owns a bare main window whose status bar
 * holds the notes to be read.
 */
#include "ScreenDriver.h"

#include "reports/ReportPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest>

namespace ScreenDriver {

void click(QComboBox *box)
{
    // In an editable box the line edit covers the text area and gets the real mouse press, so the
    // press is sent there.
    QWidget *target = box->lineEdit() ? static_cast<QWidget *>(box->lineEdit()) : box;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    box->hidePopup();
}

bool choose(QComboBox *box, const QString &text)
{
    click(box);
    const int index = box->findText(text);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated, which Qt keeps for choices made by the user, so
    // it is emitted here.
    emit box->activated(index);
    return true;
}

void typeOver(QLineEdit *field, const QString &text)
{
    field->selectAll();
    // Typing an empty text would send no key and leave the old text selected, hence the Backspace.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

QStringList listItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

bool hasFocusInWindow(QWidget *field)
{
    // A window remembers its focus widget even while it is not the active window, so this works
    // without activation.
    QWidget *focus = field->window()->focusWidget();
    return focus && (focus == field || field->isAncestorOf(focus));
}

void closeReportPreviews()
{
    // Collected first and held weakly: deleting one window may take others
    // with it.
    QList<QPointer<ReportPreview>> previews;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<ReportPreview *>(w))
            previews << p;
    }
    for (const QPointer<ReportPreview> &p : previews)
        delete p.data();
}

ReportPreview *openReportPreview()
{
    ReportPreview *preview = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<ReportPreview *>(w))
            preview = p;
    }
    return preview;
}

} // namespace ScreenDriver

StatusBarStandIn::StatusBarStandIn() : m_window(new QMainWindow)
{
    m_window->setObjectName(QStringLiteral("mdiMain"));
    m_window->statusBar();
}

StatusBarStandIn::~StatusBarStandIn()
{
    delete m_window;
}

QString StatusBarStandIn::text() const
{
    return m_window->statusBar()->currentMessage();
}

void StatusBarStandIn::clear()
{
    m_window->statusBar()->clearMessage();
}
