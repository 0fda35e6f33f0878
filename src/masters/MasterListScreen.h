#pragma once

#include "db/RecordSet.h"
#include "db/RecordSetModel.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class Database;
class GridBinding;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The add / edit / save / delete cycle that the four master-list screens
// share.  A screen supplies its controls, its queries and texts, the values
// it adds and the fields it binds in edit mode; everything else happens here
// once.
class MasterListScreen : public QWidget
{
    Q_OBJECT

public:
    // What a screen tells the cycle about itself.
    // The columns that name a row to the user: "lead – name (detail)".
    struct ItemColumns {
        QString lead, name, detail;
    };
    struct Setup {
        QString listSql;          // record source at opening and after Add/Save
        QString sortPrefix;       // "SELECT * FROM X ORDER by " (empty: no heading sort)
        QString keyColumn;        // bound to the hidden field that enables Delete
        QString deleteQuestion;
        // The chosen row named below the delete question; an empty name
        // leaves the question alone.
        ItemColumns deleteItem;
        QString editFrameCaption;
        bool gridDisabledWhileEditing = true;
        QVector<GridColumn> columns;
        // The list a CSV file can be imported into (ImportLists::find);
        // empty: no Import... button.
        QString importList;
    };
    // The screen's controls the cycle drives; null where a screen lacks one.
    struct Controls {
        QLabel *banner = nullptr;
        QGroupBox *frame = nullptr;
        QTableView *grid = nullptr;
        QLineEdit *hiddenKey = nullptr;
        QPushButton *add = nullptr;
        QPushButton *save = nullptr;
        QPushButton *close = nullptr;
        QPushButton *editClose = nullptr;
        QPushButton *edit = nullptr;
        QPushButton *del = nullptr;
        QWidget *firstField = nullptr;  // gets the focus after Add
    };

    // Runs the availability check and the opening queries; false when the
    // screen must not open (the message has been shown).
    bool open();

    bool isEditing() const { return m_editing; }
    // "&Import..." (cmdImport) beside Close: reads a CSV file into the list
    // after a preview; null when the screen has none.
    QPushButton *importButton() const { return m_import; }
    RecordSet *list() const { return m_list; }

protected:
    MasterListScreen(QWidget *parent = nullptr);

    // Called by the screen's constructor once its form is set up.
    void configure(const Setup &setup, const Controls &controls);

    // ---- what each screen supplies ----------------------------------------
    // Column / value pairs of a new row, values as typed.
    virtual RecordSet::ColumnValues valuesToAdd() const = 0;
    // Control / column pairs bound in edit mode.
    virtual QList<QPair<QWidget *, QString>> editBindings() const = 0;
    // Empties the entry fields for the next entry.
    virtual void clearEntryFields() = 0;
    // Extra record sets pointed at the file by the availability check.
    virtual QList<RecordSet *> otherRecordSets() const { return {}; }
    // Opening steps after the list is read (other lists, enabling).
    virtual void afterOpen() {}
    // Returns to the opening state (add mode, nothing chosen).
    virtual void resetToAddMode() {}
    // Writes the edit-mode fields into the row being edited before it is
    // saved; the default saves the bound fields as they stand.
    virtual bool writeEditedValues();
    // The column of a typed value the screen refuses before writing (a
    // number its column holds but the screen's rules cannot use); empty
    // when every value may go to the database.
    virtual QString columnRefusedBeforeWriting() const { return QString(); }
    // A screen's own message for a refused new row (a duplicate name):
    // true when it has shown one.  The screen stays open either way.
    virtual bool reportRefusedRow(const DbError &error);
    // The entry field of a column, given the focus when its value is
    // refused; the edit-mode field of that column, else the first field.
    virtual QWidget *fieldFor(const QString &column) const;

    // ---- the cycle, for the screens' slots ----------------------------------
    void addRow();
    void beginEdit();
    void saveEdit();
    void closeEdit();
    void deleteRow();
    void sortBy(const QString &field);
    void closeThisScreen();
    // Import...: a file chosen, its preview, then all its rows or none.
    void importFromFile();

    // Reports a refused write of the row being edited or left, keeping the
    // typed values and focusing the offending field.
    void reportRefusedEdit(const DbError &error);

    void showEvent(QShowEvent *event) override;

    std::shared_ptr<Database> m_db;
    RecordSet *m_list = nullptr;

private:
    // The refusal of columnRefusedBeforeWriting(), as invalid data of that
    // column; no error when there is none.
    DbError refusalBeforeWriting() const;
    void setEditMode(bool editing);
    void addImportButton();
    void startAfresh();
    void updateDeleteEnabled();
    // The chosen row as the delete question names it.
    QString itemToDelete() const;
    // The key of the current row; invalid when there is none.
    QVariant currentKey() const;
    // Makes the row with this key the current one (the first row when it is
    // not listed).
    void selectRowByKey(const QVariant &key);

    Setup m_setup;
    Controls m_controls;
    GridBinding *m_gridBinding = nullptr;
    QString m_addModeFrameCaption;
    QPushButton *m_import = nullptr;
    bool m_editing = false;
    bool m_placed = false;
};
