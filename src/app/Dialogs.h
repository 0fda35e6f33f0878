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
    // The file name to write (request.folder may name a proposed file), or
    // empty when cancelled.
    virtual QString saveFile(QWidget *parent, const OpenFileRequest &request) = 0;
    // True when the user accepted a page set-up (paper size, orientation).
    virtual bool pageSetup(QWidget *parent, QPrinter *printer) = 0;
};

namespace Dialogs {

QString openFile(QWidget *parent, const OpenFileRequest &request);
bool choosePrinter(QWidget *parent, QPrinter *printer);
QString saveFile(QWidget *parent, const OpenFileRequest &request);
bool pageSetup(QWidget *parent, QPrinter *printer);

void setPresenter(DialogPresenter *presenter);  // null restores the real dialogs
DialogPresenter *presenter();

} // namespace Dialogs
