#include "dayfilewriter.h"

#include "privatefile.h"

namespace {

constexpr size_t BatchFiles = 2000;
constexpr size_t Threads = 2;

} // namespace

DayFileWriter::DayFileWriter(QString folder) : m_folder(std::move(folder))
{
    m_filling.reserve(BatchFiles);
}

DayFileWriter::~DayFileWriter()
{
    for (std::thread &thread : m_threads)
        thread.join();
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

void DayFileWriter::startBatch()
{
    waitForBatch();
    m_writing.swap(m_filling);
    m_filling.clear();
    m_failures.assign(Threads, nullptr);
    for (size_t part = 0; part < Threads; ++part) {
        m_threads.emplace_back([this, part] {
            try {
                for (size_t i = part; i < m_writing.size(); i += Threads)
                    PrivateFile::writeNew(m_writing[i].first, m_writing[i].second, PrivateFile::Sync::Unsynced);
            } catch (...) {
                m_failures[part] = std::current_exception();
            }
        });
    }
}

void DayFileWriter::waitForBatch()
{
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    for (const std::exception_ptr &failure : m_failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    m_failures.clear();
}
