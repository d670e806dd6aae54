// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QString>
#include <QStringList>

class Diary;

// Sealing a diary's texts under a key that its password opens: a password
// change in the main window, `mossvale-admin encrypt` of a diary made before
// sealing, and the texts another program stored in the clear.
namespace DiaryEncryption {

// A fresh key and the envelope that `password` opens, made before any lock
// is taken: Argon2id takes its time. Throws StoreError (PasswordLibrary).
struct NewKey
{
    DataKey key;
    QString envelope;
};
NewKey newKey(const QString &password);

// Seals every text anew under `fresh`, sealed ones opened with `old`
// (nullptr for a diary kept in the clear), and stores its envelope as the
// password, inside the caller's transaction. Returns how many texts were
// sealed. Throws StoreError.
qint64 sealUnder(Diary &diary, const DataKey *old, const NewKey &fresh);

// Encrypts a diary kept in the clear, under `password` (already checked by
// the caller): a copy is made beside it while its write lock is held, every
// text sealed there under a fresh key and the copy vacuumed, so that no free
// page keeps an old text; the copy is synced, opened as the program opens it
// and every text checked, and only then renamed over the diary. Its journal
// stays in memory, since a journal file would hold the texts in the clear.
// Returns how many texts were sealed and the key they are sealed under, for
// a window to go on with. Throws StoreError; after any failure the diary is
// as it was and no copy is left.
struct Encrypted
{
    qint64 sealed = 0;
    DataKey key;
};
Encrypted encrypt(Diary &diary, const QString &password);

// Seals the texts stored in the clear in a sealed diary still being
// converted (rows another program added) where they are, in one change, and
// records that every text is sealed from now on. Returns their days; none
// when every text was sealed already. Texts in the clear once that was
// recorded are planted, and stay as they are. Throws StoreError.
QStringList sealClearTexts(Diary &diary, const DataKey &key);

// Wraps the diary's `key` anew under `password` (already checked) with this
// release's Argon2id settings, when its envelope was made with weaker ones
// (see KeyEnvelope::weakerThanDefault); one change. Returns whether it did.
// Throws StoreError.
bool strengthenEnvelope(Diary &diary, const QString &password, const DataKey &key);

} // namespace DiaryEncryption
