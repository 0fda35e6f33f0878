#pragma once

#include <QString>
#include <atomic>
#include <memory>

class QThread;

// Another workstation writing while a test works on the same master
// project: batches of clients, each batch one transaction, from a thread of
// its own until stop() or the writer goes.
class BatchWriter
{
public:
    static constexpr int BatchSize = 50;

    explicit BatchWriter(const QString &location);
    ~BatchWriter();
    BatchWriter(const BatchWriter &) = delete;
    BatchWriter &operator=(const BatchWriter &) = delete;

    // Batches committed so far.
    int batches() const { return m_batches.load(); }
    void stop();

    // How many of the writer's rows a copy holds beyond whole batches: 0
    // when every batch is in it whole or not at all.
    static QString partialBatchQuery();

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_batches{0};
    std::unique_ptr<QThread> m_thread;
};
