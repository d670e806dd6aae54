#pragma once

#include "exchangeentry.h"

#include <QList>
#include <QStringList>

// What `import` reads: a folder of day files, or a JSON or markdown file in
// the export's formats. Files of a folder whose names are no day are listed,
// never guessed at.
struct ImportSource
{
    QList<ExchangeEntry> entries; // in date order for a folder, in file order otherwise
    QStringList skippedNames;
};

// Throws ExchangeError when the source cannot be read or is not in its format.
ImportSource readImportSource(const QString &path);
