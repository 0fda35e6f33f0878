#pragma once

#include "app/PasswordDialog.h"
#include "app/ServerChoice.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ListImport;
class QPrinter;
class QWidget;
struct ImportOptions;
struct ImportPlan;

// What importing a file would do with the options given (the list as
// stored now); a preview calls it again whenever an option or a heading's
// column changes.
using ImportPlanner = std::function<ImportPlan(const ImportOptions &)>;

// The file-open and printer dialogs, behind one seam that tests answer.
struct OpenFileRequest
{
    QString title;
    QString folder;   // starting folder
    QString filter;   // as QFileDialog takes it, e.g. "(*.mdb) (*.mdb)"
};

// A file to write: the dialog starts at suggestedPath and offers the filters
// (as QFileDialog takes them); the first is chosen unless the user picks
// another.
struct SaveFileRequest
{
    QString title;
    QString suggestedPath;
    QStringList filters;
};

struct SaveFileChoice
{
    QString path;          // empty when cancelled
    int filterIndex = 0;   // which of the request's filters was chosen
    bool cancelled() const { return path.isEmpty(); }
};

class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;
    // The chosen existing file, or empty when cancelled.
    virtual QString openFile(QWidget *parent, const OpenFileRequest &request) = 0;
    // The file to write, confirmed when it exists.
    virtual SaveFileChoice saveFile(QWidget *parent, const SaveFileRequest &request) = 0;
    // True when the user chose to print (the printer is set up).
    virtual bool choosePrinter(QWidget *parent, QPrinter *printer) = 0;
    // True when the user accepted a page set-up (paper size, orientation).
    virtual bool pageSetup(QWidget *parent, QPrinter *printer) = 0;
    // The server the user chose, or nothing when cancelled.  The dialog
    // refuses a choice with a problem (ServerChoice::problem) and stays
    // open with what was typed.
    virtual std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial) = 0;
    // A password typed by the user, or nothing when cancelled.
    virtual std::optional<PasswordAnswer> askPassword(QWidget *parent, const PasswordRequest &request) = 0;
    // The preview of an import: what would be added, updated, left unchanged
    // and refused, with the columns the file's headings go to (which the user
    // may change in import) and the options.  True with the options chosen
    // when the user chose to import; false when cancelled.  A presenter
    // without one cancels.
    virtual bool previewImport(QWidget *parent, ListImport &import, const ImportPlanner &plan, ImportOptions *options);
};

namespace Dialogs {

QString openFile(QWidget *parent, const OpenFileRequest &request);
SaveFileChoice saveFile(QWidget *parent, const SaveFileRequest &request);
bool choosePrinter(QWidget *parent, QPrinter *printer);
bool pageSetup(QWidget *parent, QPrinter *printer);
std::optional<ServerChoice> chooseServer(QWidget *parent, const ServerChoice &initial);
std::optional<PasswordAnswer> askPassword(QWidget *parent, const PasswordRequest &request);
bool previewImport(QWidget *parent, ListImport &import, const ImportPlanner &plan, ImportOptions *options);

void setPresenter(DialogPresenter *presenter);  // null restores the real dialogs
DialogPresenter *presenter();

} // namespace Dialogs
