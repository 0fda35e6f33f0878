#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The program's SQL is written once, in the file's dialect; this is how it
// reads on the server.
namespace PgTranslation {

// The program's SQL as the server takes it: "?" parameters become $1, $2...;
// quoted names are folded to lower case as the server folds unquoted ones
// (the tables are created with unquoted names, so "Job_ID" and Job_ID both
// name job_id); "x IS ?" compares null-safely as on the file.  Every name
// the text spells is remembered, so result columns get the text's spelling.
struct Translated {
    QByteArray sql;
    int parameters = 0;
    bool script = false;  // several statements, without parameters
    QHash<QString, QString> spellings;  // lower case -> as written
};

Translated translate(const QString &sql);

} // namespace PgTranslation
