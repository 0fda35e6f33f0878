#pragma once

#include "db/DbError.h"
#include "db/LoginRole.h"
#include "reports/RowSet.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>

class Database;

// A report data source: one connection to the master project file and the
// named commands whose record sets the reports are bound to.
//
// The connection's file and password are read from the settings when the
// source is created; the file is opened when a command first runs.  Record
// sets are snapshots that stay open, and are reused by every report shown
// from them, until a launcher closes them.
class ReportDataSource
{
public:
    enum class Kind {
        Table,   // the text names a table, optionally followed by a WHERE clause
        Sql,     // the text is one SELECT statement
        Shaped   // a hierarchy of related queries (see Shape)
    };

    struct Command {
        QString name;
        Kind kind = Kind::Table;
        QString text;                 // table or SQL kinds
        QVariantList textParameters;  // values bound into a SQL text set at run time
        int parameterCount = 0;       // declared positional parameters
        Shape shape;                  // shaped kind
        QStringList allowedTexts;     // the fixed texts a table command may be given
        std::shared_ptr<RowSet> recordSet;
        QStringList leftOut;          // of the last run: the columns the login's role may not read
    };

    ReportDataSource(const QString &name, const QString &location, const QString &password);
    ~ReportDataSource();

    QString name() const { return m_name; }
    QString location() const { return m_location; }
    QStringList commandNames() const;
    bool hasCommand(const QString &command) const;

    // ---- the operations launchers use ------------------------------------
    bool isOpen(const QString &command) const;
    void close(const QString &command);
    // Replaces the text of a table or SQL command; takes effect at the next
    // run.  A table command accepts only its fixed texts; a SQL command
    // carries the values of its text as bound parameters.  False when refused.
    bool setCommandText(const QString &command, const QString &text, const QVariantList &textParameters = {});
    QString commandText(const QString &command) const;
    // Runs the command now with its declared parameters and opens its record set.
    bool run(const QString &command, const QVariantList &parameters, DbError *error);
    // Opens the record set if it is closed (what a report does when shown).
    bool ensureOpen(const QString &command, DbError *error);
    // Orders the open record set by a column, ascending, without re-querying.
    void sortBy(const QString &command, const QString &column);
    std::shared_ptr<const RowSet> recordSet(const QString &command) const;
    // The columns the last run of the command left out of its rows because
    // the login's role may not read them (and the computed columns over
    // them): a report leaves them out of its layout.
    QStringList leftOut(const QString &command) const;
    // The role of the login the source reads as (the manager for a file);
    // false when the master project cannot be reached (error set).
    bool loginRole(LoginRole *role, DbError *error);

    // Closes the connection and every record set.
    void disconnect();

private:
    friend struct ReportDataSourceDefinitions;
    Command *find(const QString &command);
    const Command *find(const QString &command) const;
    bool connect(DbError *error);

    QString m_name;
    QString m_location;
    QString m_password;
    std::shared_ptr<Database> m_db;
    QList<Command> m_commands;
};

// The eleven data sources, by name ("DataEnvironment1" ... "DataEnvironment11").
namespace ReportData {

// Creates the data source the first time it is referred to (reading the
// location and password at that moment) and returns it; null for an unknown
// name.  A source created for another master file than the one the location
// setting now names is created again, so reports follow File > Open.
ReportDataSource *load(const QString &name);
bool isLoaded(const QString &name);
// Closes the connection and discards the source; the next load creates it again.
void unload(const QString &name);
void unloadAll();

QStringList names();

// Makes the data sources read this file instead of the location setting
// (the admin tool's --master); empty restores the setting.
void setMasterFileOverride(const QString &path);
// The master project the data sources read: the override, else the location setting.
QString masterLocation();

// The SQL that a table command's text stands for.
QString tableCommandSql(const QString &text);

} // namespace ReportData
