#pragma once

#include <QString>

// The failures the record-set layer reports to screens.  Screens inspect the
// kind after an operation, as the original data controls let them inspect the
// engine's error number.
struct DbError
{
    enum Kind {
        None,
        FileNotFound,    // no file at the location (also an empty location)
        WrongPassword,   // an encrypted file that the password does not open
        NotMasterFile,   // not a database, or a database without the nine tables
        DamagedFile,     // the password opens the file but its pages are cut short or malformed
        Locked,          // another program holds a lock that did not clear in time
        DuplicateValue,  // a unique value (Emp_Name) would be duplicated
        InvalidData,     // a typed value that cannot be converted to its column's type
        UnreadableData,  // a stored value of the wrong kind or out of range (written by another program)
        ChangedByAnotherUser,  // the row was changed by another user since it was read; nothing stored
        OutcomeUnknown,  // the server connection was lost after a write was sent: whether it was stored is unknown
        NotPermitted,    // the server refused the login's read or write for lack of privilege (its role)
        Failed           // anything else the engine refused
    };

    Kind kind = None;
    QString detail;  // engine text, for logs and "other failure" messages; never holds the password
    QString column;  // InvalidData: the column whose value was refused (the screen focuses its field)
    QString table;   // NotPermitted: the table the server named, as the schema spells it (empty when unknown)

    DbError() = default;
    DbError(Kind k, QString d = QString()) : kind(k), detail(std::move(d)) {}

    bool isError() const { return kind != None; }
    explicit operator bool() const { return isError(); }
    static QString kindName(Kind k);
};
