#pragma once

#include "field/FieldEntries.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// Group commit for entries arriving from many phones at once.  Each request
// thread hands its entry in and waits for the answer; whichever thread finds
// no group being written takes every entry waiting (up to a limit) and
// writes them as one group, then answers them all.  Entries that arrive
// while a group is written wait for the next one, so under load each commit
// (the costly part of a write) serves many entries, and a lone entry is
// written at once, without waiting for company.
class FieldEntryQueue
{
public:
    // Writes a group and answers each of its entries, in their order.
    using Writer = std::function<std::vector<FieldEntries::Answer>(const std::vector<FieldEntries::Submission> &)>;

    explicit FieldEntryQueue(Writer writer, std::size_t maxGroup = 100);
    FieldEntryQueue(const FieldEntryQueue &) = delete;
    FieldEntryQueue &operator=(const FieldEntryQueue &) = delete;

    // Stores the entry with others waiting at the same time; returns its
    // own answer.  Called from any thread.
    FieldEntries::Answer submit(FieldEntries::Submission entry);

    // Entries handed in and not yet taken into a group.
    std::size_t waiting() const;
    // Groups written so far.
    std::size_t groupsWritten() const;

private:
    struct Pending {
        FieldEntries::Submission entry;
        FieldEntries::Answer answer;
        bool done = false;
    };
    void writeGroup(std::unique_lock<std::mutex> &lock);

    Writer m_writer;
    std::size_t m_maxGroup;
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    std::vector<Pending *> m_waiting;
    bool m_writing = false;
    std::size_t m_groups = 0;
};
