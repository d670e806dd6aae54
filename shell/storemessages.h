// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/conflictcopies.h"
#include "store/diarylocation.h"
#include "store/diarymerge.h"
#include "store/storeerror.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What the user reads about a store failure, in the program's own language:
// the cause, worked out once by StoreError, and what became of the user's
// work, which depends on what was being done. The engine's number and words
// come last, for whoever looks further.

// What the program was doing when the store failed.
enum class Activity {
    Opening,        // a window opening the diary
    PasswordCheck,  // the password window's enter label
    Creating,       // making a first diary
    LoadingDay,     // reading entries for the calendar or a day
    SavingChange,   // writing, overwriting or deleting an entry: typed text is in a window
    PasswordChange, // the main window's password label
    Backup,         // the backup made in the background
    PrintingBook,   // the diary written as a book, a PDF
    Merging,        // a conflict copy merged into the diary from the window
};

// A window whose record sources cannot open while it loads: which file, what
// is wrong with it, and that it was left as it was.
QString loadFailureMessage(const QString &databasePath, const StoreError &error);

// No diary where it was looked for: names each place (one only for an
// installed program) and asks whether to create one at `path` (see
// NewDiary::offer); a `path` named on the command line is the one place.
QString missingDiaryMessage(const DiaryLocation::Places &places, const QString &path);
// A new diary was made at `path`.
QString createdMessage(const QString &path);
// The folder chosen for a new diary holds one already, at `path`: that one
// is opened, and nothing is made.
QString foundInFolderMessage(const QString &path);
// The diary the window opened last, `remembered`, is not there: the window
// opens `path` instead, the one it would open had nothing been remembered.
QString rememberedMissingMessage(const QString &remembered, const QString &path);
// Offers to merge a conflict copy beside the diary: which, from when, and
// how many days differ (nothing: not known before its own password opens it).
QString mergeOfferMessage(const ConflictCopies::Copy &copy, std::optional<qsizetype> differingDays);
// The copy is merged: what became of its days, those kept twice, and where
// the copy went (nothing: it could not be moved, and stays at `copy`).
QString mergedMessage(const DiaryMerge::Report &report, const QString &copy, const std::optional<QString> &keptAs);
// This machine's changes that the diary file lacked (a sync service put
// another machine's file in its place) are back in it: the days, and those
// that both machines changed, kept twice.
QString ownChangesBackMessage(const DiaryMerge::Report &report);
// They could not be put back: why; they stay kept on this machine.
QString ownChangesNotBackMessage(const StoreError &error);

// Another copy of the program has the diary at `databasePath` open.
QString diaryAlreadyOpenMessage(const QString &databasePath);
// The diary's lock says nothing readable of its holder (empty, cut short),
// so it cannot be checked; `written` is when it was made. Answered with
// TakeOverButton or QuitButton.
QString doubtfulLockQuestion(const QString &databasePath, const QDateTime &written);
inline const QString TakeOverButton = QStringLiteral("接管");
inline const QString QuitButton = QStringLiteral("退出");
// The diary's lock came from another machine, `host` (a home folder shared
// between machines): it was taken over, and the diary opens here, but it may
// be open there too.
QString lockFromAnotherMachineMessage(const QString &host);

// The file at the diary's path is no longer the one the windows have open,
// and what is there now does not open as a diary (`error` says why: gone,
// no database, damaged): the windows changed nothing and keep what was typed.
QString replacedByNoDiaryMessage(const QString &databasePath, const StoreError &error);

// The diary opened, but only for reading.
QString readOnlyMessage(const QString &databasePath);

// A diary kept in the clear was sealed at its first right password: what
// that means for the backups and exports made before.
QString diarySealedMessage(const QStringList &removedLeftovers = {});
// It was not: its file cannot be written (`failure` nullptr) or sealing
// failed. It opens as before, its texts still in the clear.
QString diaryStaysUnsealedMessage(const QString &databasePath, const StoreError *failure);
// While it is being sealed.
QString sealingProgressText();
// While a password change seals every text anew.
QString resealingProgressText();
// While a password is checked before a change (the key derivation).
QString passwordCheckProgressText();
// While a file put in the diary's place is opened and checked.
QString replacedFileProgressText();
// While this machine's changes a replaced file lacks are looked for and put back.
QString ownChangesProgressText();

// The description of the run-time error message after a handler failed while
// doing `activity`: why, what became of the user's work, and the detail.
QString failureMessage(Activity activity, const StoreError &error);
// The same for a failure that did not come from the store: its cause in the
// program's words, and the words of whatever failed.
QString failureMessage(Activity activity, const QString &cause, const QString &detail);
