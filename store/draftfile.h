// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Text typed for the diary and not yet saved, kept beside the diary in a file
// of its own (data.sql.draft), so that a crash, a kill or a power cut loses
// nothing typed. The diary's own file and format stay as they are.
//
// The file is one line of header, "MOSSVALE-DRAFT 1 sealed" or
// "MOSSVALE-DRAFT 1 plain", then the drafts as JSON: in a sealed diary sealed
// as an entry is (EntrySeal, padded to 256 bytes) under the diary's data key,
// with "MOSSVALE-DRAFT 1" as additional data in place of a row's date, so that
// a draft never opens as an entry nor an entry as a draft; in a plain diary in
// the clear, as its entries are. It is made 0600 under a temporary name,
// synced and renamed into place: a cut leaves the old draft or the new one.
namespace DraftFile {

// Where a draft was typed.
enum class Place {
    NewEntryWindow, // the text of a new entry, for the day it was typed on
    MainTextArea,   // the main window's text area, over the day it had loaded
};

struct Draft
{
    Place place = Place::NewEntryWindow;
    QDate day;        // the day the text was typed for
    QString text;
    QDateTime typedAt; // UTC

    bool operator==(const Draft &) const = default;
};

// The draft file of the diary at `diaryPath`: beside the file itself, where
// the path is a link to it.
QString pathFor(const QString &diaryPath);

// The file's bytes for `drafts`: sealed under `key`, in the clear without one.
QByteArray encode(const QList<Draft> &drafts, const DataKey *key);
// The drafts in a file's bytes; nothing when they do not open or read.
std::optional<QList<Draft>> decode(QByteArrayView bytes, const DataKey *key);

// Puts `bytes` at `path` whole: a new 0600 file beside it, synced, renamed
// over it, the folder synced. A copy cut short by an earlier kill is removed.
// Throws StoreError (FileFailed) with the system's errno.
void writeBytes(const QString &path, const QByteArray &bytes);

// Removes the file at `path`, and the folder's record of it. No file is no
// failure. Throws StoreError (FileFailed).
void remove(const QString &path);

// The drafts in the file at `path`; nothing when there is no file. Read only
// from a regular file of at most 256 MiB, never through a link. A draft kept
// in the clear opens only without a key (a plain diary's); a sealed one needs
// the key it was sealed under. Throws StoreError (DraftDamaged) when the file
// does not open or read, is no regular file, or is in the clear beside a
// sealed diary.
std::optional<QList<Draft>> read(const QString &path, const DataKey *key);

// A diary kept in the clear has just been sealed under `key`: its draft, in
// the clear as the diary was, is sealed too, so that it is still offered (a
// draft in the clear beside a sealed diary never is). Best effort: nothing
// when there is no such draft; one that cannot be rewritten stays as it is.
void sealPlainDraft(const QString &path, const DataKey &key);

// What can be told of a draft file without its key.
struct Presence
{
    QDateTime written; // the file's last change, UTC
    bool sealed = false;
};
std::optional<Presence> presence(const QString &path);

} // namespace DraftFile
