#pragma once

#include <QString>

class QWidget;

// Whether a file is at the location setting, as the main window and the New
// Master Project File screen check it when they open.
namespace LocationCheck {

enum class Result {
    FileThere,
    NoFile,      // also an empty location or a folder
    BadName,     // a location that cannot even be looked at
    Unreadable   // a file is there, but this user may not read it
};

Result test(const QString &location);

// One sentence naming the file and what is wrong with it ("The file
// /srv/Jobs.mdb does not exist."), for a location that is not FileThere;
// empty for an empty location or a file that is there.
QString describe(const QString &location);

// Tests the location setting as it is now and, when no file is there, shows
// the missing-file message followed by describe(): titled " Unable to find
// Database File." for a missing or unreadable file and without the full
// stop for a bad name.
Result warnIfMissing(QWidget *parent);

} // namespace LocationCheck
