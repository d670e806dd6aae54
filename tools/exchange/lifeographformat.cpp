#include "lifeographformat.h"

void LifeographFormat::read(const QString &, const std::function<void(ExchangeEntry &&)> &, QStringList &)
{
}
