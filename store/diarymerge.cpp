// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/diarymerge.h"

#include "store/changerecord.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/entrydate.h"
#include "store/machineid.h"
#include "store/storeerror.h"
#include "store/storetext.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <sodium.h>

namespace DiaryMerge {

namespace {

using ChangeRecord::Record;
using ChangeRecord::TextDigest;
using Text = std::optional<QByteArray>;

// What one copy holds of a day before the merge: its first row (a
// fingerprint of the stored value, to pass over what both store alike) and
// its record.
struct Held
{
    std::optional<qint64> row;
    QByteArray fingerprint;
    std::optional<Record> record;
};

struct Day
{
    Held ours;
    Held theirs;
};

// A copy's version of a day as the rules see it, its digests under its own key.
struct Version
{
    bool present = false;
    qint64 written = std::numeric_limits<qint64>::min();
    quint64 machine = 0;
    std::optional<QByteArray> agreed;
    bool recorded = false; // a record of this program's stands behind it
};

QByteArray fingerprintOf(const DiaryEntries::StoredValue &stored)
{
    QByteArray out(16, '\0');
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, size_t(out.size()));
    const unsigned char kind = stored.isNull ? 'N' : stored.isSealed ? 'S' : 'T';
    crypto_generichash_update(&state, &kind, 1);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(stored.value.data()),
                              static_cast<unsigned long long>(stored.value.size()));
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()));
    return out;
}

void gather(Diary &diary, std::map<QByteArray, Day> &days, Held Day::*side)
{
    DiaryEntries::forEachFirstOfDate(diary, [&](const DiaryEntries::StoredValue &stored) {
        Held &held = days[stored.storedDate.toByteArray()].*side;
        held.row = stored.row;
        held.fingerprint = fingerprintOf(stored);
    });
    for (auto &[day, record] : ChangeRecord::readAll(diary))
        (days[day].*side).record = std::move(record);
}

// The same for the days already in `days` alone.
void gatherKnownDays(Diary &diary, std::map<QByteArray, Day> &days, Held Day::*side)
{
    QList<QByteArray> known;
    known.reserve(qsizetype(days.size()));
    for (const auto &entry : days)
        known.append(entry.first);
    DiaryEntries::forEachFirstOfDate(diary, known, [&](const DiaryEntries::StoredValue &stored) {
        Held &held = days[stored.storedDate.toByteArray()].*side;
        held.row = stored.row;
        held.fingerprint = fingerprintOf(stored);
    });
    for (auto &[day, record] : ChangeRecord::readDays(diary, known))
        (days[day].*side).record = std::move(record);
}

// The days whose first rows differ in what the file stores, or that one
// copy alone has: under one key the only days a merge can change, since the
// same stored bytes are the same text. Both copies are read by date side by
// side, nothing kept but the days found. Should the two order their dates
// apart, a day is only found once too often, never missed: a day passes
// over only when both hold it alike.
QList<QByteArray> differingDays(Diary &ours, Diary &theirs)
{
    const auto sameStored = [](const DiaryEntries::StoredValue &a, const DiaryEntries::StoredValue &b) {
        return a.isNull == b.isNull && a.isSealed == b.isSealed && a.value == b.value;
    };
    const auto order = [](QByteArrayView a, QByteArrayView b) { // SQLite's own order of text
        const int bytes = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
        return bytes != 0 ? bytes : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    };
    QList<QByteArray> days;
    DiaryEntries::FirstRowsByDate a(ours), b(theirs);
    bool inA = a.next(), inB = b.next();
    while (inA || inB) {
        const int which = !inA ? 1 : !inB ? -1 : order(a.current().storedDate, b.current().storedDate);
        if (which < 0) {
            days.append(a.current().storedDate.toByteArray());
            inA = a.next();
        } else if (which > 0) {
            days.append(b.current().storedDate.toByteArray());
            inB = b.next();
        } else {
            if (!sameStored(a.current(), b.current()))
                days.append(a.current().storedDate.toByteArray());
            inA = a.next();
            inB = b.next();
        }
    }
    return days;
}

// How a Merger writes: a merge of another copy; the same worked out and
// not written; or this machine's own changes put back into a file that lacks
// them (bringBack), where the file stands for the copy every other machine
// has.
enum class Mode { Merge, DryRun, BringBack };

// `digest`: the day's text's digest under the copy's own key (empty: no row).
Version versionOf(const Held &held, const QByteArray &digest, qint64 fileTime)
{
    Version version;
    version.present = held.row.has_value();
    const std::optional<Record> &record = held.record;
    const bool matches = record && record->deleted != version.present && (!version.present || record->hash == digest);
    if (matches) {
        version.written = record->written;
        version.machine = record->machine;
        version.agreed = record->agreed;
        version.recorded = true;
    } else if (record || version.present) {
        // An older release changed the day since its record was written.
        version.written = fileTime;
        if (record)
            version.agreed = record->hash;
    }
    return version;
}

// Whether `a` started from `b`: `a` recorded `b`'s text as agreed, or one
// machine wrote both from one start, `a` later. `bInA` is the digest of
// `b`'s text under `a`'s key; `sameKey` whether the two digests compare.
bool descends(const Version &a, const Version &b, const QByteArray &bInA, bool sameKey)
{
    if (a.agreed && *a.agreed == bInA)
        return true;
    return sameKey && a.recorded && b.recorded && a.machine != 0 && a.machine == b.machine && a.agreed == b.agreed
        && a.written >= b.written;
}

bool sameKeys(const DataKey *ours, const DataKey *theirs)
{
    if (!ours || !theirs)
        return !ours && !theirs;
    if (ours == theirs)
        return true;
    const DataKey::Access a(*ours), b(*theirs);
    return sodium_memcmp(a.bytes(), b.bytes(), DataKey::Size) == 0;
}

QString dayName(const QByteArray &day)
{
    const std::optional<EntryDate> date = EntryDate::fromStored(day);
    return date ? date->iso() : QString::fromUtf8(day);
}

qint64 fileTime(const Diary &diary)
{
    return QFileInfo(diary.path()).lastModified().toMSecsSinceEpoch();
}

QByteArrayView viewOf(const Text &text)
{
    return text ? QByteArrayView(*text) : QByteArrayView();
}

std::optional<QByteArrayView> digestInput(const Text &text)
{
    return text ? std::optional<QByteArrayView>(*text) : std::nullopt;
}

// The work on one diary pair: the writer of ours, the readers of both.
class Merger
{
public:
    Merger(Diary &ours, const DataKey *ourKey, Diary &theirs, const DataKey *theirKey, Mode mode)
        : m_ours(ours), m_ourWriter(ours, ourKey), m_theirReader(theirs, theirKey), m_ourDigest(ourKey),
          m_theirDigest(theirKey), m_sameKey(sameKeys(ourKey, theirKey)), m_dryRun(mode == Mode::DryRun),
          m_bringBack(mode == Mode::BringBack), m_ourTime(fileTime(ours)), m_theirTime(fileTime(theirs))
    { }

    void mergeDay(const QByteArray &day, const Day &held);
    Report report;

private:
    Text textOf(DiaryEntries::Writer &reader, const Held &held)
    {
        const std::optional<DiaryEntries::Row> row = reader.read(*held.row);
        if (!row)
            throw StoreError(StoreError::NoCurrentRow,
                             StoreText::tr("The entry's row is gone, or has another date now."));
        return row->text;
    }
    // A copy without the day: deleted when it has a record of it.
    static QByteArray digest(const TextDigest &under, const Held &held, const Text &text)
    {
        if (held.row)
            return under.of(digestInput(text));
        return held.record ? TextDigest::deleted() : TextDigest::absent();
    }
    // Puts `text` (nothing: no row) in ours as the day's entry.
    void write(const QByteArray &day, const Held &ours, bool present, const Text &text)
    {
        if (m_dryRun)
            return;
        if (present && ours.row)
            m_ourWriter.setText(*ours.row, day, text);
        else if (present)
            m_ourWriter.add(day, text);
        else if (ours.row)
            m_ourWriter.remove(*ours.row);
    }
    void record(const QByteArray &day, const Record &record)
    {
        if (!m_dryRun)
            ChangeRecord::put(m_ours, day, record);
    }

    Diary &m_ours;
    DiaryEntries::Writer m_ourWriter;
    DiaryEntries::Writer m_theirReader; // reads only: the other copy is never written
    TextDigest m_ourDigest;
    TextDigest m_theirDigest;
    bool m_sameKey;
    bool m_dryRun;
    bool m_bringBack;
    qint64 m_ourTime;
    qint64 m_theirTime;
};

void Merger::mergeDay(const QByteArray &day, const Day &held)
{
    if (!held.ours.row && !held.theirs.row)
        return;
    if (m_sameKey && held.ours.row && held.theirs.row && held.ours.fingerprint == held.theirs.fingerprint)
        return; // the same stored bytes under the same key: the same text
    const Text ourText = held.ours.row ? textOf(m_ourWriter, held.ours) : Text();
    const Text theirText = held.theirs.row ? textOf(m_theirReader, held.theirs) : Text();
    const bool oursThere = held.ours.row.has_value();
    const bool theirsThere = held.theirs.row.has_value();
    // Both copies' texts under our key, and under theirs where it differs.
    const QByteArray ourDigest = digest(m_ourDigest, held.ours, ourText);
    const QByteArray theirInOurs = digest(m_ourDigest, held.theirs, theirText);
    if (oursThere && theirsThere && ourDigest == theirInOurs)
        return;
    const QByteArray theirDigest = m_sameKey ? theirInOurs : digest(m_theirDigest, held.theirs, theirText);
    const QByteArray ourInTheirs = m_sameKey ? ourDigest : digest(m_theirDigest, held.ours, ourText);

    const Version ours = versionOf(held.ours, ourDigest, m_ourTime);
    const Version theirs = versionOf(held.theirs, theirDigest, m_theirTime);
    const bool oursDescends = descends(ours, theirs, theirInOurs, m_sameKey);
    const bool theirsDescends = descends(theirs, ours, ourInTheirs, m_sameKey);

    // What ours keeps of the day, its record agreeing on their text. Put
    // back, this machine's own version agrees with nothing new: ours stays.
    const auto keepOurs = [&] {
        if (m_bringBack || (ours.recorded && ours.agreed == theirInOurs))
            return;
        record(day, Record{ours.written, ours.machine, ourDigest, theirInOurs, !oursThere});
    };
    // Put back, the day's record is the one this machine wrote, as if the
    // file had never been replaced: it started from what it started from.
    const auto takeTheirs = [&](QStringList *listed) {
        write(day, held.ours, theirsThere, theirText);
        if (m_bringBack && held.theirs.record)
            record(day, *held.theirs.record);
        else
            record(day, Record{theirs.written, theirs.machine, theirInOurs, theirInOurs, !theirsThere});
        if (listed)
            listed->append(dayName(day));
    };
    const auto listOf = [&]() -> QStringList * {
        return !theirsThere ? &report.deleted : oursThere ? &report.updated : &report.added;
    };

    if (oursDescends && !theirsDescends)
        return keepOurs();
    if (theirsDescends && !oursDescends)
        return takeTheirs(listOf());

    if (oursThere && theirsThere) {
        // Both changed: the later text first, the other below its marked line.
        const bool oursLater = ours.written >= theirs.written;
        const Version &earlier = oursLater ? theirs : ours;
        const QByteArray both = viewOf(oursLater ? ourText : theirText).toByteArray() + "\n\n"
            + marker(earlier.machine, earlier.written).toUtf8() + '\n'
            + viewOf(oursLater ? theirText : ourText).toByteArray();
        write(day, held.ours, true, both);
        // Merged, the copies agreed on their text; put back, on the file's,
        // which the other machines have.
        record(day,
               Record{ChangeRecord::now(), MachineId::thisMachine(), m_ourDigest.of(QByteArrayView(both)),
                      m_bringBack ? ourDigest : theirInOurs, false});
        report.keptBoth.append(dayName(day));
        return;
    }
    // One copy has a text, the other none.
    const Version &present = oursThere ? ours : theirs;
    const Version &absent = oursThere ? theirs : ours;
    const bool changedExisting
        = present.agreed && present.agreed->size() == TextDigest::Size; // it had a text it started from
    const bool deletedLater = !changedExisting && absent.written > present.written;
    if (!deletedLater) {
        if (oursThere)
            keepOurs();
        else
            takeTheirs(nullptr);
        if (changedExisting)
            report.keptOverDeletion.append(dayName(day));
        else if (!oursThere)
            report.added.append(dayName(day));
        return;
    }
    // Deleted after the other copy wrote it: it stays deleted.
    if (oursThere)
        takeTheirs(&report.deleted);
    else
        keepOurs();
}

// Merges in one transaction on `ours` (none for a dry run): every day of
// both copies, or only those `theirs` holds.
enum class AllDays { Yes, No };
Report run(Diary &ours, const DataKey *ourKey, Diary &theirs, const DataKey *theirKey, Mode mode, AllDays allDays)
{
    // The write lock from the first look: no change slips in between.
    std::optional<Diary::Transaction> change;
    if (mode != Mode::DryRun)
        change.emplace(ours);
    std::map<QByteArray, Day> days;
    if (allDays == AllDays::No) {
        gather(theirs, days, &Day::theirs);
        gatherKnownDays(ours, days, &Day::ours);
    } else if (sameKeys(ourKey, theirKey)) {
        for (QByteArray &day : differingDays(ours, theirs))
            days.try_emplace(std::move(day));
        gatherKnownDays(ours, days, &Day::ours);
        gatherKnownDays(theirs, days, &Day::theirs);
    } else {
        // Under two keys every sealed text differs: each day is looked at.
        gather(ours, days, &Day::ours);
        gather(theirs, days, &Day::theirs);
    }
    Merger merger(ours, ourKey, theirs, theirKey, mode);
    for (const auto &[day, held] : days)
        merger.mergeDay(day, held);
    if (change) {
        if (mode == Mode::Merge)
            ChangeRecord::pruneTombstones(ours, ChangeRecord::now() - TombstoneDays * 24 * 3600 * 1000);
        change->commit();
    }
    return merger.report;
}

} // namespace

QString marker(quint64 machine, qint64 written)
{
    // Part of the day's text, read in the windows, whose every text is Chinese.
    const QString who = machine == 0          ? QStringLiteral("旧版程序")
        : machine == MachineId::thisMachine() ? QStringLiteral("这台电脑 (%1)").arg(MachineId::shortName(machine))
                                              : QStringLiteral("另一台电脑 (%1)").arg(MachineId::shortName(machine));
    const QString when
        = QDateTime::fromMSecsSinceEpoch(written).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return QStringLiteral("——— 两份副本都改了这一天, 下面是%1 %2 写的 ———").arg(who, when);
}

Report merge(Diary &ours, const DataKey *ourKey, Diary &theirs, const DataKey *theirKey, bool dryRun)
{
    if (theirKey && !ourKey)
        throw StoreError(StoreError::OperationRefused,
                         StoreText::tr("the other copy is encrypted and this diary is not: its texts would be kept "
                                       "in the clear; encrypt this diary first"));
    return run(ours, ourKey, theirs, theirKey, dryRun ? Mode::DryRun : Mode::Merge, AllDays::Yes);
}

Report bringBack(Diary &ours, const DataKey *key, Diary &kept, bool dryRun)
{
    return run(ours, key, kept, key, dryRun ? Mode::DryRun : Mode::BringBack, AllDays::No);
}

} // namespace DiaryMerge
