#pragma once

#include "exchangeentry.h"

#include <QStringList>
#include <functional>

// An unencrypted Lifeograph 2 diary file.
namespace LifeographFormat {

void read(const QString &path, const std::function<void(ExchangeEntry &&)> &take, QStringList &skipped);

} // namespace LifeographFormat
