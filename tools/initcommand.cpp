/*
 * Creates a new diary at a path that does not exist yet, after asking for its password. It reports
 * the outcome on standard error and returns 0 on success, 1 otherwise.
 */
#include "initcommand.h"

#include "diarylocation.h"
#include "passwordprompt.h"
#include "storeerror.h"

#include <QFileInfo>
#include <iostream>

int runInit(const QString &databasePath)
{
    // An existing path of any kind, file or folder, is never overwritten.
    if (QFileInfo::exists(databasePath)) {
        std::cerr << "mossvale-admin: " << databasePath.toStdString()
                  << " already exists; it is left as it is.\n";
        return 1;
    }

    const std::optional<std::string> first = readPassword("New diary password: ");
    if (!first) {
        std::cerr << "mossvale-admin: no password given.\n";
        return 1;
    }
    if (first->empty()) {
        std::cerr << "mossvale-admin: the password must not be empty.\n";
        return 1;
    }
    // When standard input is not a terminal, the password is read only once and is not confirmed.
    if (standardInputIsTerminal()) {
        const std::optional<std::string> again = readPassword("Type it again: ");
        if (!again || *again != *first) {
            std::cerr << "mossvale-admin: the two passwords differ; nothing was created.\n";
            return 1;
        }
    }

    try {
        DiaryLocation::createNew(databasePath, QString::fromStdString(*first));
    } catch (const StoreError &error) {
        std::cerr << "mossvale-admin: error " << error.number() << ": "
                  << error.description().toStdString() << '\n';
        return 1;
    }
    std::cerr << "Created " << databasePath.toStdString() << ".\n";
    return 0;
}
