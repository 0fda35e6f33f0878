#pragma once

#include <QString>

// A file being written under a temporary name before it takes its target's
// name: made in the target's folder (so the final rename stays on one file
// system and replaces the target at once), new, and readable and writable by
// its owner only, because a master project file holds every figure of the
// business and is often encrypted with the built-in default password.  The
// engine keeps the mode for the journal it writes beside it.  Unless it was
// moved to the target, it is removed, with any journal left beside it, when
// the object goes; a connection to it must be closed before then.
class PartialFile
{
public:
    explicit PartialFile(const QString &target);
    ~PartialFile();
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    // Creates the file: 0, or the errno of the failure.
    int create();
    QString path() const { return m_path; }

    // Gives the finished file the target's name, replacing a file there: 0,
    // or the errno of the failure.
    int moveToTarget();

    // The system's words for an errno these return.
    static QString reason(int error);

    // The mode every copy and backup is created with.
    static constexpr unsigned kMode = 0600;

private:
    QString m_target;
    QString m_path;
    bool m_kept = false;
};
