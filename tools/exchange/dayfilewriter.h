// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <future>
#include <utility>
#include <vector>

// Writes the many small files of a text export. Making a file costs the
// system far more than reading its text costs the diary, so the files go out
// in batches on two threads while the next batch is being read.
class DayFileWriter
{
public:
    explicit DayFileWriter(QString folder);
    ~DayFileWriter() = default; // the batch's futures wait for their writers
    DayFileWriter(const DayFileWriter &) = delete;
    DayFileWriter &operator=(const DayFileWriter &) = delete;

    // A new file `name` in the folder, 0600, holding `bytes`.
    void add(const QString &name, QByteArray bytes);
    // Writes what is left and waits; rethrows the first failure.
    void finish();

private:
    void startBatch();
    void waitForBatch();

    QString m_folder;
    std::vector<std::pair<QString, QByteArray>> m_filling;
    std::vector<std::pair<QString, QByteArray>> m_writing;
    std::vector<std::future<void>> m_batch; // last: it goes first, while what it writes is still there
};
