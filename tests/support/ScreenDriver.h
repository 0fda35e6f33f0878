#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class ReportPreview;
class QLineEdit;
class QWidget;

// Drives screen controls as a user does, for tests of whole screens.
namespace ScreenDriver {

// A click in a list box: the press that opens its list (screens re-read
// their lists on it).
void click(QComboBox *box);
// Opening a list box and choosing one of its items; false when not listed.
bool choose(QComboBox *box, const QString &text);
// Selects the field's text and types over it (an empty text clears it).
void typeOver(QLineEdit *field, const QString &text);
// The items of a list box, in its order.
QStringList listItems(const QComboBox *box);
// Whether field (or the line edit inside it) holds the focus of its window.
bool hasFocusInWindow(QWidget *field);
// Deletes every open report preview window (previews belong to the main
// window and outlive the screen that printed).
void closeReportPreviews();
// An open report preview window (tests close the previews before each
// print, so it is the one just opened); null when none is open.
ReportPreview *openReportPreview();

} // namespace ScreenDriver

class QMainWindow;

// A stand-in for the main window while it lives, so that what screens
// report in the status bar (StatusNote) can be read without the whole shell.
class StatusBarStandIn
{
public:
    StatusBarStandIn();
    ~StatusBarStandIn();
    StatusBarStandIn(const StatusBarStandIn &) = delete;
    StatusBarStandIn &operator=(const StatusBarStandIn &) = delete;

    // The note shown now; empty when none.
    QString text() const;
    void clear();

private:
    QMainWindow *m_window;
};
