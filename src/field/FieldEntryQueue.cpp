/*
 * Gathers entries submitted from several threads into groups, so that one call of the writer
 * serves many. It has no thread of its own: a submitter that finds nobody writing takes the front
 * of the queue and writes it, while the others wait for their answers. m_mutex guards the shared
 * state.
 */
#include "field/FieldEntryQueue.h"

#include <QJsonObject>

// A limit of 0 becomes 1, as empty groups would keep submit looping.
FieldEntryQueue::FieldEntryQueue(Writer writer, std::size_t maxGroup)
    : m_writer(std::move(writer)), m_maxGroup(maxGroup > 0 ? maxGroup : 1)
{
}

FieldEntries::Answer FieldEntryQueue::submit(FieldEntries::Submission entry)
{
    // The queue points at this local, which stays alive because submit returns only once done is
    // set.
    Pending pending{std::move(entry), {}, false};
    std::unique_lock lock(m_mutex);
    m_waiting.push_back(&pending);
    // The group written may lack this caller's entry: with a limit of 2 and three waiting, the
    // third needs another round.
    while (!pending.done) {
        if (!m_writing)
            writeGroup(lock);
        else
            m_answered.wait(lock);
    }
    return pending.answer;
}

// With the lock held on entry and on return; released while writing.
void FieldEntryQueue::writeGroup(std::unique_lock<std::mutex> &lock)
{
    m_writing = true;
    const std::size_t n = std::min(m_waiting.size(), m_maxGroup);
    const std::vector<Pending *> group(m_waiting.begin(), m_waiting.begin() + std::ptrdiff_t(n));
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + std::ptrdiff_t(n));
    std::vector<FieldEntries::Submission> entries;
    entries.reserve(n);
    for (const Pending *p : group)
        entries.push_back(p->entry);
    lock.unlock();

    std::vector<FieldEntries::Answer> answers;
    try {
        answers = m_writer(entries);
    } catch (...) {
        answers.clear();
    }
    // A writer that failed to answer every entry leaves none stored for
    // certain: those without an answer are told to send again.
    const FieldEntries::Answer unanswered{
        503, QJsonObject{{QStringLiteral("message"), QStringLiteral("The entry could not be stored just now. It will be sent again.")}}};

    lock.lock();
    for (std::size_t i = 0; i < n; ++i) {
        group[i]->answer = i < answers.size() ? answers[i] : unanswered;
        group[i]->done = true;
    }
    ++m_groups;
    m_writing = false;
    m_answered.notify_all();
}

std::size_t FieldEntryQueue::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

std::size_t FieldEntryQueue::groupsWritten() const
{
    std::lock_guard lock(m_mutex);
    return m_groups;
}
