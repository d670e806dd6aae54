// SPDX-License-Identifier: GPL-3.0-or-later
#include "diarykeys.h"

#include <QFileInfo>
#include <map>
#include <mutex>

namespace DiaryKeys {

namespace {

std::mutex &lock()
{
    static std::mutex m;
    return m;
}

// Keys stay where they were put: a record source may hold a pointer to one
// for as long as the key is remembered.
std::map<QString, std::unique_ptr<DataKey>> &keys()
{
    static std::map<QString, std::unique_ptr<DataKey>> k;
    return k;
}

// One diary, whatever way its path is spelled.
QString keyOf(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

void remember(const QString &path, DataKey key)
{
    std::lock_guard guard(lock());
    keys()[keyOf(path)] = std::make_unique<DataKey>(std::move(key));
}

const DataKey *find(const QString &path)
{
    std::lock_guard guard(lock());
    const auto it = keys().find(keyOf(path));
    return it == keys().end() ? nullptr : it->second.get();
}

void forget(const QString &path)
{
    std::lock_guard guard(lock());
    keys().erase(keyOf(path));
}

void forgetAll()
{
    std::lock_guard guard(lock());
    keys().clear();
}

} // namespace DiaryKeys
