/*
 * Commits batches of BatchSize client rows from a background thread that opens its own database
 * connection, and counts a batch only once its commit succeeds. stop() raises a flag that is read
 * between batches and then waits, so a batch under way is finished first.
 */
#include "BatchWriter.h"

#include "db/Database.h"
#include "db/Settings.h"

#include <QThread>

BatchWriter::BatchWriter(const QString &location)
{
    const QString password = Settings::databasePassword();
    m_thread.reset(QThread::create([this, location, password]() {
        DbError error;
        const auto db = Database::open(location, password, &error);
        if (!db)
            return;
        const QString address(200, QLatin1Char('x'));
        while (!m_stop) {
            Transaction t(*db);
            for (int i = 0; i < BatchSize; ++i)
                db->exec(QStringLiteral("INSERT INTO Client (Client, Client_Address) VALUES (?, ?)"),
                         {QStringLiteral("Writer %1 %2").arg(m_batches.load()).arg(i), address});
            if (t.commit())
                ++m_batches;
            // A moment between batches for the other side's locks.
            QThread::msleep(2);
        }
    }));
    m_thread->start();
}

BatchWriter::~BatchWriter()
{
    stop();
}

void BatchWriter::stop()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}

QString BatchWriter::partialBatchQuery()
{
    // With a BatchSize of 50, 120 matching rows give 20 and 100 give 0.
    return QStringLiteral("SELECT count(*) % %1 FROM Client WHERE Client LIKE 'Writer %'").arg(BatchSize);
}
