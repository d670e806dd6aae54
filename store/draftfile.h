// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datakey.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Text typed for the diary and not yet saved, kept in a file of its own in
// this machine's state folder (MachineState: data.sql-<digest>.draft), so
// that a crash, a kill or a power cut loses nothing typed, and a sync service
// that carries the diary to other machines never carries it along. The
// diary's own file and format stay as they are.
//
// The file is one line of header, "MOSSVALE-DRAFT 3 sealed <count>" or
// "MOSSVALE-DRAFT 1 plain", then the drafts as JSON: in a sealed diary sealed
// as an entry is (EntrySeal, padded to 256 bytes) under the diary's data key,
// with additional data in place of a row's date that names the diary and the
// moment (Binding, whose count the header repeats), so that a draft never
// opens as an entry nor an entry as a draft, nor beside another diary, and a
// draft from before a later save says so; in a plain diary
// in the clear, as its entries are. It is made 0600 under a temporary name,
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
    QDate day; // the day the text was typed for
    QString text;
    QDateTime typedAt; // UTC
    // Read from a file bound to an earlier count of the windows' saves: the
    // diary was saved after it was typed (on another machine, whose copy a
    // sync service brought, or a draft file put back). Not kept in the file.
    bool diarySavedSince = false;

    bool operator==(const Draft &) const = default;
};

// This machine's draft file of the diary at `diaryPath`, keyed by its full
// path (the file itself, where the path is a link to it).
QString pathFor(const QString &diaryPath);

// What a sealed draft is bound to: the diary's identity and its count of the
// windows' saves when the draft was written (DiaryFormat::windowSaves). A
// draft read after a later save opens all the same, since what was typed is
// never to be lost to a save another machine made, but says so
// (Draft::diarySavedSince), so that it is offered as text older than the
// diary, never silently put over a saved entry. Diary::draftBinding() gives a
// diary's.
struct Binding
{
    quint32 diary = 0;
    quint32 windowSaves = 0;

    bool operator==(const Binding &) const = default;
};

// The file's bytes for `drafts`: sealed under `key` and bound to `binding`,
// in the clear without a key.
QByteArray encode(const QList<Draft> &drafts, const DataKey *key, const Binding &binding);
// The drafts in a file's bytes; nothing when they do not open or read. A
// draft of the first sealed kind (bound to nothing, from the release before)
// opens only while the diary has counted no window save: before any save of
// this release it is still the newest text typed.
std::optional<QList<Draft>> decode(QByteArrayView bytes, const DataKey *key, const Binding &binding);

// Puts `bytes` at `path` whole: a new 0600 file beside it, synced, renamed
// over it, the folder synced. A missing folder is made (0700). A copy cut
// short by an earlier kill is removed.
// Throws StoreError (FileFailed) with the system's errno.
void writeBytes(const QString &path, const QByteArray &bytes);

// Removes the file at `path`, and the folder's record of it. No file is no
// failure. Throws StoreError (FileFailed).
void remove(const QString &path);

// The drafts in the file at `path`; nothing when there is no file. Read only
// from a regular file of at most 256 MiB, never through a link. A draft kept
// in the clear opens only without a key (a plain diary's); a sealed one needs
// the key it was sealed under and the diary's identity; one of the kind
// before this also the count of now. Throws StoreError (DraftDamaged) when
// the file does not open or read (another key, another diary, a count
// forged), is no regular file, or is in the clear beside a sealed diary.
std::optional<QList<Draft>> read(const QString &path, const DataKey *key, const Binding &binding);

// A diary kept in the clear has just been sealed under `key`: its draft, in
// the clear as the diary was, is sealed too, so that it is still offered (a
// draft in the clear beside a sealed diary never is). Best effort: nothing
// when there is no such draft; one that cannot be rewritten stays as it is.
void sealPlainDraft(const QString &path, const DataKey &key, const Binding &binding);

// What can be told of a draft file without its key.
struct Presence
{
    QDateTime written; // the file's last change, UTC
    bool sealed = false;
};
std::optional<Presence> presence(const QString &path);

} // namespace DraftFile
