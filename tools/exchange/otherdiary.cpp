// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/otherdiary.h"

#include "tools/common/adminio.h"
#include "tools/exchange/almanahformat.h"
#include "tools/exchange/importsource.h"
#include "tools/exchange/lifeographformat.h"
#include "tools/exchange/rednotebookformat.h"
#include "tools/exchange/sourcefiles.h"

void readOtherDiary(OtherDiary format, const QString &path, const std::function<void(ExchangeEntry &&)> &take,
                    QStringList &skipped)
{
    // Every reader hands its entries through this wrapper, so requireEntryLimit sees each entry
    // before `take` does, whichever format it came from.
    const auto takeChecked = [&](ExchangeEntry &&entry) {
        requireEntryLimit(entry, path);
        take(std::move(entry));
    };
    switch (format) {
    case OtherDiary::RedNotebook:
        return RedNotebookFormat::read(path, takeChecked, skipped);
    case OtherDiary::Almanah:
        return AlmanahFormat::read(path, takeChecked, skipped);
    // This reader is given the bytes, read by readSourceFile, which refuses anything but a regular
    // file, and the path in printable form for its messages.
    case OtherDiary::Lifeograph:
        return LifeographFormat::read(SourceFiles::readSourceFile(path), AdminIo::printable(path), takeChecked,
                                      skipped);
    }
}
