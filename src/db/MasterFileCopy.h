#pragma once

#include "db/Database.h"

#include <QString>

// Makes a new master project file as a copy of an existing one: the same
// tables, rows and password.  The copy is taken by the engine inside one read
// transaction on the source, so it is consistent even while other
// workstations write to the source; it is written under a temporary name in
// the target's folder and only then renamed over the target, so a failed copy
// never leaves a half-written file (and never damages an existing one).  The
// copy is readable by its owner only (PartialFile); one meant for a workgroup
// is opened up to the group by hand.
namespace MasterFileCopy {

enum class Outcome {
    Copied,
    SourceMissing,       // no file at the source path
    SourceInUse,         // another program holds the source locked for writing
    SourceUnreadable,    // not a master file, or the password does not open it
    SameFile,            // the target is the source itself
    TargetFolderMissing,
    TargetRefused,       // no permission to write there (or a read-only disk)
    TargetIsFolder,
    DiskFull,
    NotPermitted,        // the login's role may not read all of a master project on a server
    Failed               // anything else; detail says what
};

struct Result {
    Outcome outcome = Outcome::Failed;
    QString detail;  // the system's or engine's text, never the password
    bool ok() const { return outcome == Outcome::Copied; }
};

// password opens a source file and encrypts the copy; a master project on a
// server is read with the login password kept for its location
// (Settings::passwordFor).
Result copy(const QString &source, const QString &target, const QString &password,
            const Database::Options &options = Database::Options());

} // namespace MasterFileCopy
