// SPDX-License-Identifier: GPL-3.0-or-later
// No text in the clear: entries written, overwritten and deleted through the
// windows, imported through mossvale-admin, and a password change in between.
// After every step neither data.sql nor a journal beside it holds any text
// ever written (in UTF-8, UTF-16LE or UTF-16BE), and every text reads back
// exactly through the store with the password of the moment. The password
// change leaves the old password and the old envelope with nothing to open.
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "shell/appinfo.h"
#include "store/entryseal.h"
#include "store/keyenvelope.h"
#include "tests/mainwindowtest.h"
#include "tests/tst_admin_support.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

class TestSealedTexts : public MainWindowTest
{
    Q_OBJECT

    const QDate today = App::today();
    // Every text that was ever written, and what each day holds now.
    QStringList written;
    QMap<QString, QString> expected;

    void remember(const QDate &day, const QString &text)
    {
        written << text;
        expected.insert(EntryDate(day).stored(), text);
    }

    // The texts and their words: a text split by a page boundary still shows
    // its words whole.
    QStringList needles() const
    {
        QStringList all = written;
        static const QRegularExpression gaps(QStringLiteral("[\\s,。!、]+"));
        for (const QString &text : written) {
            for (const QString &word : text.split(gaps, Qt::SkipEmptyParts)) {
                const bool ascii = std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() < 0x80; });
                if (word.size() >= (ascii ? 5 : 2))
                    all << word;
            }
        }
        return all;
    }

    void checkFile(const QString &password, const char *step)
    {
        const QString found = clearTextInDiaryFiles(diary->path(), needles());
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1: in the clear: %2").arg(QLatin1String(step), found)));
        StoredRows rows;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            rows.append({it.key(), it.value()});
        QCOMPARE(storedRows(diary->path(), password), rows);
    }

    void importDay(const QDate &day, const QString &text, const QString &password)
    {
        QTemporaryDir folder;
        writeBytes(folder.filePath(day.toString(Qt::ISODate) + QStringLiteral(".txt")), text.toUtf8());
        const AdminRun run = runAdmin({QStringLiteral("import"), folder.path(), QStringLiteral("--db"), diary->path(),
                                       QStringLiteral("--on-conflict"), QStringLiteral("replace")},
                                      password.toUtf8() + '\n');
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        remember(day, text);
    }

    void overwrite(Form1 &form, const QDate &day, const QString &text)
    {
        loadDay(form, day);
        form.Text1->setPlainText(text);
        QTest::mouseClick(form.edit, Qt::LeftButton);
        QCOMPARE(boxes->messages.takeLast(), Form1::ModifiedMessage);
        remember(day, text);
    }

private slots:
    void init()
    {
        startWithNewDiary();
        written.clear();
        expected.clear();
    }
    void cleanup() { checkNothingUnexpected(); }

    void noTextInTheClearAndTheOldPasswordOpensNothingNew()
    {
        const QString oldPassword = TestDiary::Password;
        const QString newPassword = QStringLiteral("新的 Passwort 𝄞");
        const QDate earlier = today.addDays(-3);
        const QDate doomed = today.addDays(-2);
        diary->addEntry(earlier, QStringLiteral("旧日记 original morning thoughts"));
        remember(earlier, QStringLiteral("旧日记 original morning thoughts"));
        diary->addEntry(doomed, QStringLiteral("删掉的 deletable paragraph 🌧 雨天"));
        remember(doomed, QStringLiteral("删掉的 deletable paragraph 🌧 雨天"));

        auto form = openMainWindow();
        boxes->messages.clear();

        // Written, overwritten and deleted through the windows.
        const QString todays = QStringLiteral("今天去公园散步, 看见一只白鹤。 Wandering herons 𝄞符号 🎵音乐");
        QVERIFY(withNewEntryWindow(*form, [&](Form2 *window) {
            window->Text1->setPlainText(todays);
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        }));
        remember(today, todays);
        overwrite(*form, earlier, QStringLiteral("改写以后 rewritten evening reflections 😀 笑脸"));
        loadDay(*form, doomed);
        boxes->questionAnswers = {true};
        QTest::mouseClick(form->Label2, Qt::LeftButton);
        QCOMPARE(boxes->messages.takeLast(), Form1::DeletedMessage);
        expected.remove(EntryDate(doomed).stored());
        checkFile(oldPassword, "windows");

        // Imported through mossvale-admin.
        importDay(today.addDays(-10), QStringLiteral("导入的日记 imported quarterly summary 𠀀字"), oldPassword);
        checkFile(oldPassword, "import");

        // The password changed through the window: every text sealed anew.
        const QString oldCopy = diary->folder() + QStringLiteral("/old-copy.sql");
        QVERIFY(QFile::copy(diary->path(), oldCopy));
        boxes->answers = {oldPassword, newPassword, newPassword};
        QTest::mouseClick(form->Label5, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList());
        diary->passwordChangedTo(newPassword);
        checkFile(newPassword, "password change");
        const QVariant stored = diary->storedPassword();
        QVERIFY(Password::isEnvelope(stored));
        QVERIFY(!Password::matches(stored, oldPassword));
        QVERIFY(Password::matches(stored, newPassword));

        // Written after the change, through the window and the tool.
        overwrite(*form, today, QStringLiteral("密码改了以后 afterwards confidential plans 🔑钥匙"));
        importDay(today.addDays(-20), QStringLiteral("之后导入 imported afterwards secretly 𝕏"), newPassword);
        checkFile(newPassword, "after the change");

        // Whoever kept the old file and learned the old password holds the
        // old key: it opens no text of the diary as it is now.
        SQLite::Database old(oldCopy.toStdString(), SQLite::OPEN_READONLY);
        const std::optional<DataKey> oldKey
            = KeyEnvelope::open(DiaryFormat::readPasswordRow(old)->stored.toString(), oldPassword);
        QVERIFY(oldKey);
        SQLite::Database now(diary->path().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement rows(now, "SELECT yz, date FROM yz");
        int tried = 0;
        const DataKey::Access access(*oldKey);
        while (rows.executeStep()) {
            QVERIFY(rows.getColumn(0).isBlob());
            const QByteArrayView blob(static_cast<const char *>(rows.getColumn(0).getBlob()),
                                      rows.getColumn(0).getBytes());
            QByteArray text;
            QVERIFY(!EntrySeal::open(access, blob, QByteArray::fromStdString(rows.getColumn(1).getString()), text));
            ++tried;
        }
        QCOMPARE(tried, expected.size());
    }
};

QTEST_MAIN(TestSealedTexts)
#include "tst_sealedtexts.moc"
