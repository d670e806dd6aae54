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
// as it was and no copy is left. A kill leaves the copy, which the next
// opening or encryption removes (removeLeftovers).
struct Encrypted
{
    qint64 sealed = 0;
    DataKey key;
    // Copies an interrupted encryption had left, removed first (leftovers()).
    QStringList removedLeftovers;
};
Encrypted encrypt(Diary &diary, const QString &password);

// The copy that encrypt() builds beside the diary at `diaryPath`: one fixed,
// hidden name, so that a copy a kill left behind is found again. While it is
// being built its maker holds a lock on it.
QString sealingCopyPath(const QString &diaryPath);

// Copies beside the diary that an encryption interrupted by a kill, a crash
// or a logout left behind (the fixed name, and the names earlier releases
// gave them, with the number of their process): those whose maker is gone.
// Their texts may be in the clear. Names only.
QStringList leftovers(const QString &diaryPath);
// Overwrites and removes them (OwnerFile::overwriteAndRemove); returns the
// names of those it removed. Never throws: one that cannot be removed stays
// to be found next time.
QStringList removeLeftovers(const QString &diaryPath);

// The days of a sealed diary whose texts are in the clear: planted, since
// the program never stores a text in the clear beside its key, and never
// sealed into the owner's (see DiaryFormat::everyTextSealed). Records the
// state in the header for older releases, in one change. Throws StoreError.
QStringList plantedDays(Diary &diary);

// Wraps the diary's `key` anew under `password` (already checked) with this
// release's Argon2id settings, when its envelope was made with weaker ones
// (see KeyEnvelope::weakerThanDefault); one change. Returns whether it did.
// Throws StoreError.
bool strengthenEnvelope(Diary &diary, const QString &password, const DataKey &key);

} // namespace DiaryEncryption
