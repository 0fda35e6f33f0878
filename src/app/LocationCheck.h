#pragma once

#include <QString>

class QWidget;

// Whether a file is at the location setting, as the main window and the New
// Master Project File screen check it when they open.
namespace LocationCheck {

enum class Result {
    FileThere,
    NoFile,   // also an empty location or a folder
    BadName   // a location that cannot even be looked at
};

Result test(const QString &location);

// Tests the location setting as it is now and, when no file is there, shows
// the missing-file message: titled " Unable to find Database File." for a
// missing file and without the full stop for a bad name.
Result warnIfMissing(QWidget *parent);

} // namespace LocationCheck
