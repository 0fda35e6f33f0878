/*
 * Reserves a randomly named hidden file beside the target, lets the caller fill it through its
 * path, then renames it into place or deletes it on destruction.
 */
#include "db/PartialFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

PartialFile::PartialFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath()) {}

PartialFile::~PartialFile()
{
    // The path is set only once create() succeeds, so a failed creation leaves nothing to remove.
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path + QStringLiteral("-journal"));
    if (!m_kept)
        QFile::remove(m_path);
}

int PartialFile::create()
{
    const QFileInfo target(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.partial")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString path = target.absoluteDir().filePath(name);
        // The mode is given at creation, so the file is never readable by
        // others, not even for a moment; the umask can only narrow it.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kMode);
        // Only the name and mode are needed here; the writer opens the file by its path.
        if (fd >= 0) {
            ::close(fd);
            m_path = path;
            return 0;
        }
        // Only a name already taken is worth another random try.
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Call only after create() has succeeded. If the rename fails, m_kept stays false and the
// destructor deletes the temporary file.
int PartialFile::moveToTarget()
{
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0)
        return errno;
    m_kept = true;
    return 0;
}

QString PartialFile::reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
