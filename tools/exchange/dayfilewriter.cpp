// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/dayfilewriter.h"

#include "store/ownerfile.h"

namespace {

// Files per batch. `add` starts a batch once this many are queued, so at most two batches of bytes
// are held at once: one filling and one being written.
constexpr size_t BatchFiles = 2000;
constexpr size_t Threads = 2;

} // namespace

DayFileWriter::DayFileWriter(QString folder) : m_folder(std::move(folder))
{
    m_filling.reserve(BatchFiles);
}

void DayFileWriter::add(const QString &name, QByteArray bytes)
{
    m_filling.emplace_back(m_folder + u'/' + name, std::move(bytes));
    if (m_filling.size() >= BatchFiles)
        startBatch();
}

void DayFileWriter::finish()
{
    startBatch();
    waitForBatch();
}

// Waits for the previous batch before the swap, because its threads still read `m_writing`. It
// then splits the new batch by stride: with two threads, part 0 writes files 0, 2, 4 and part 1
// writes files 1, 3, 5. An empty batch starts threads that write nothing.
void DayFileWriter::startBatch()
{
    waitForBatch();
    m_writing.swap(m_filling);
    m_filling.clear();
    for (size_t part = 0; part < Threads; ++part) {
        m_batch.push_back(std::async(std::launch::async, [this, part] {
            for (size_t i = part; i < m_writing.size(); i += Threads)
                OwnerFile::writeNew(m_writing[i].first, m_writing[i].second, OwnerFile::Sync::Unsynced);
        }));
    }
}

void DayFileWriter::waitForBatch()
{
    // `std::exchange` empties `m_batch`, so a later call waits for nothing.
    std::vector<std::future<void>> batch = std::exchange(m_batch, {});
    // Every writer is waited for before any `get()`, so a rethrown failure never leaves a thread
    // still reading `m_writing`. `get()` then rethrows in part order.
    for (const std::future<void> &writer : batch)
        writer.wait();
    for (std::future<void> &writer : batch)
        writer.get(); // the first failure, once every writer is done
}
