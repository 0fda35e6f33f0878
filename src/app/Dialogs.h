#pragma once

#include <QString>

class QPrinter;
class QWidget;

// The file-open and printer dialogs, behind one seam that tests answer.
struct OpenFileRequest
{
    QString title;
    QString folder;   // starting folder
    QString filter;   // as QFileDialog takes it, e.g. "(*.mdb) (*.mdb)"
};

class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;
    // The chosen existing file, or empty when cancelled.
    virtual QString openFile(QWidget *parent, const OpenFileRequest &request) = 0;
    // True when the user chose to print (the printer is set up).
    virtual bool choosePrinter(QWidget *parent, QPrinter *printer) = 0;
};

namespace Dialogs {

QString openFile(QWidget *parent, const OpenFileRequest &request);
bool choosePrinter(QWidget *parent, QPrinter *printer);

void setPresenter(DialogPresenter *presenter);  // null restores the real dialogs
DialogPresenter *presenter();

} // namespace Dialogs
