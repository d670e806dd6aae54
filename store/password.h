#pragma once

#include <QString>
#include <QVariant>

// The diary's password is kept as an Argon2id hash, never as itself. A stored
// value that is not such a hash (a diary made by hand) is compared as text.
namespace Password {

QString hash(const QString &password);
bool isHash(const QVariant &stored);

// Exact: letter case counts and nothing is trimmed. A Null stored value
// matches nothing; an empty stored text matches only the empty text.
bool matches(const QVariant &stored, const QString &typed);

} // namespace Password
