#pragma once

#include "db/Csv.h"
#include "db/DbError.h"
#include "masters/ImportLists.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// Bringing rows of a CSV file into one of the master lists, by the rules the
// list's screen applies to a typed entry: the same required fields, the same
// conversion of typed numbers and amounts (regional or plain), the same
// price from a cost and a percentage increase, and the money limits.  A row
// of the file is matched to a stored row by the list's match column (the
// name; the code for materials), case-insensitively; it is then added,
// updated (only when asked), left unchanged, or refused with its line and
// the reason.  Every front end (the screens' Import..., the admin tool)
// plans and writes through here.
struct ImportOptions
{
    bool update = false;       // write new values into stored rows the file names
    bool skipRefused = false;  // import the other rows when some are refused
};

struct ImportChange
{
    QString column;  // the caption the user knows it by
    QString before;  // as shown
    QString after;
};

struct ImportRow
{
    enum class Action { Add, Update, Unchanged, Refused };
    int line = 0;    // the line of the file the row starts on
    Action action = Action::Refused;
    QString name;    // the row's match value as in the file
    QString reason;  // Refused: why, in the user's words
    QList<ImportChange> changes;  // Update: each value that changes; Refused: any differing values
    QList<QPair<QString, QVariant>> values;  // Add and Update: the column values to write
    qint64 key = 0;  // Update and Unchanged: the stored row
};

struct ImportPlan
{
    // What keeps the whole file from being imported (no column to match rows
    // by); the rows are then empty.
    QString problem;
    QList<ImportRow> rows;

    int count(ImportRow::Action action) const;
    bool hasRefused() const { return count(ImportRow::Action::Refused) > 0; }
    // Whether writing may go ahead with these options: no problem, and no
    // refused row unless refused rows are skipped.
    bool canWrite(const ImportOptions &options) const;
    // "3 to add, 1 to update, 2 unchanged, 1 refused".
    QString summary() const;
    // One line per row that is added, updated or refused, with its line
    // number, name and the changes or reason.
    QStringList details() const;
};

class ListImport
{
public:
    explicit ListImport(const ImportList &list);

    // Reads a file's text, detecting its encoding; the first record is the
    // heading line.  False with a message when the file cannot be read, is
    // no CSV or has no heading line.
    bool load(const QByteArray &bytes, QString *error);
    bool loadFile(const QString &path, QString *error);

    const ImportList &list() const { return *m_list; }
    TextEncoding encoding() const { return m_table.encoding; }
    // Rows of the file below the heading line.
    int rowCount() const { return int(m_table.records.size()) - 1; }

    // The file's headings and the column each is imported into (empty:
    // left out), matched by caption or column name; headings that name no
    // column, or a column another heading took already, start out left out.
    QStringList headings() const;
    QString columnOf(int heading) const { return m_mapping.value(heading); }
    // Maps a heading to a column of the list ("" leaves it out).  A column
    // is taken by one heading at a time: another heading mapped to it is left
    // out.  False when the list has no such column.
    bool mapHeading(int heading, const QString &column);
    // "Heading=Column" as the admin tool takes it; false with a message.
    bool mapHeading(const QString &assignment, QString *error);
    // Headings that name no column of the list (the ones a user may map).
    QList<int> unmatchedHeadings() const;

    // Reads the list as stored and decides what becomes of each row.
    ImportPlan plan(Database &db, const ImportOptions &options, DbError *error) const;
    // Plans again inside one transaction and writes the rows to add and
    // update, all or nothing.  Nothing is written when the plan has a problem
    // or refused rows that are not skipped (the plan says why, and false is
    // returned with error unset).  done receives the plan written.
    bool apply(Database &db, const ImportOptions &options, ImportPlan *done, DbError *error) const;

private:
    ImportPlan planRows(Database &db, const ImportOptions &options, DbError *error) const;

    const ImportList *m_list;
    CsvTable m_table;
    QStringList m_mapping;  // per heading: the column, or empty
};
