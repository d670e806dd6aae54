// SPDX-License-Identifier: GPL-3.0-or-later
#include "otherdiary.h"

#include "adminio.h"
#include "almanahformat.h"
#include "importsource.h"
#include "lifeographformat.h"
#include "rednotebookformat.h"
#include "sourcefiles.h"

void readOtherDiary(OtherDiary format, const QString &path, const std::function<void(ExchangeEntry &&)> &take,
                    QStringList &skipped)
{
    const auto takeChecked = [&](ExchangeEntry &&entry) {
        requireEntryLimit(entry, path);
        take(std::move(entry));
    };
    switch (format) {
    case OtherDiary::RedNotebook:
        return RedNotebookFormat::read(path, takeChecked, skipped);
    case OtherDiary::Almanah:
        return AlmanahFormat::read(path, takeChecked, skipped);
    case OtherDiary::Lifeograph:
        return LifeographFormat::read(SourceFiles::readSourceFile(path), AdminIo::printable(path), takeChecked,
                                      skipped);
    }
}
