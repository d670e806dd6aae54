#pragma once

#include <QString>

// The folder that holds the program file, and the name the program goes by.
namespace App {

inline const QString Title = QStringLiteral("Mossvale");

QString folder();
// The folder's path text followed directly by "/data.sql".
QString databasePath();

// Tests run the windows against a diary in a folder of their own.
void setFolderForTesting(const QString &folder);

} // namespace App
