// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a diary in every state it can be found in, through the password
// window and on to the main window, and through mossvale-admin export: the
// right and a wrong password, a damaged envelope (told as damage, never as a
// wrong password), one entry's ciphertext changed, an entry moved to another
// day, a text stored in the clear in a sealed diary (one still being
// converted, and one whose texts were all sealed: planted), a plain diary
// with a hashed password and one with its password in the clear (both sealed
// at the first right password). Then `mossvale-admin encrypt` on a plain
// diary.
#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "shell/storemessages.h"
#include "store/datetext.h"
#include "store/diaryformat.h"
#include "store/entrydate.h"
#include "store/keyenvelope.h"
#include "tests/mainwindowtest.h"
#include "tests/tst_admin_support.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace {

enum class Damage { None, Envelope, Ciphertext, DateMoved, ClearStraggler, Planted, ClearPassword };
enum class Outcome { Opens, WrongPassword, EnvelopeDamaged };

const QDate dayA(2026, 3, 1);
const QDate dayB(2026, 3, 2); // the day that is damaged, moved or left in the clear
const QDate dayC(2026, 3, 3);
const QDate dayD(2026, 3, 9); // where a moved entry lands
const QString textA = QStringLiteral("甲 first day 𝄞 up early");
const QString textB = QStringLiteral("乙 second day 🌙 晚上");
const QString textC = QStringLiteral("丙 third day");
const QString clearB = QStringLiteral("乙 written by another program");

QString stored(const QDate &day)
{
    return EntryDate(day).stored();
}

QString typeOfText(const TestDiary &diary, const QDate &day)
{
    return diary.queryOne(QStringLiteral("SELECT typeof(yz) FROM yz WHERE date = '%1'").arg(stored(day)));
}

QByteArray fileHash(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

void damage(TestDiary &diary, Damage what)
{
    switch (what) {
    case Damage::None:
        break;
    case Damage::Envelope: {
        // One character of the salt: still base64, but not what the checksum covers.
        QString envelope = diary.storedPassword().toString();
        const qsizetype at = envelope.indexOf(u'$', qsizetype(sizeof KeyEnvelope::Prefix)) + 1;
        envelope[at] = envelope[at] == u'A' ? u'B' : u'A';
        diary.exec(QStringLiteral("UPDATE admin SET pass = '%1'").arg(envelope));
        break;
    }
    case Damage::Ciphertext: {
        SQLite::Database db(diary.path().toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement read(db, "SELECT yz FROM yz WHERE date = ?");
        read.bind(1, stored(dayB).toStdString());
        QVERIFY(read.executeStep());
        QByteArray blob(static_cast<const char *>(read.getColumn(0).getBlob()), read.getColumn(0).getBytes());
        read.reset();
        blob[blob.size() / 2] = char(blob[blob.size() / 2] ^ 0x01);
        SQLite::Statement write(db, "UPDATE yz SET yz = ? WHERE date = ?");
        write.bind(1, blob.constData(), int(blob.size()));
        write.bind(2, stored(dayB).toStdString());
        QCOMPARE(write.exec(), 1);
        break;
    }
    case Damage::DateMoved:
        diary.exec(QStringLiteral("UPDATE yz SET date = '%1' WHERE date = '%2'").arg(stored(dayD), stored(dayB)));
        break;
    case Damage::ClearStraggler:
        // The header's record that every text is sealed cleared (it needs no
        // password), and a row in the clear added: planted all the same.
        diary.exec(QStringLiteral("PRAGMA user_version = 0"));
        diary.exec(QStringLiteral("DELETE FROM yz WHERE date = '%1'").arg(stored(dayB)));
        diary.addClearRow(stored(dayB), clearB);
        break;
    case Damage::Planted:
        // UPDATE yz SET yz = '...' in a diary whose texts are all sealed.
        diary.exec(QStringLiteral("UPDATE yz SET yz = '%1' WHERE date = '%2'").arg(clearB, stored(dayB)));
        break;
    case Damage::ClearPassword:
        diary.exec(QStringLiteral("UPDATE admin SET pass = '%1'").arg(TestDiary::Password));
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Outcome)

class TestOpening : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedBoxes> boxes;

    // Loads `day` in the main window: its text, or the message it gave.
    QString shownOn(Form1 &form, const QDate &day)
    {
        boxes->messages.clear();
        loadDay(form, day);
        return boxes->messages.isEmpty() ? form.Text1->toPlainText() : boxes->messages.join(u'|');
    }

    void overwriteThroughWindow(Form1 &form, const QDate &day, const QString &text)
    {
        loadDay(form, day);
        form.Text1->setPlainText(text);
        boxes->messages.clear();
        QTest::mouseClick(form.edit, Qt::LeftButton);
        QCOMPARE(boxes->messages, QStringList{Form1::ModifiedMessage});
    }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        boxes.reset();
        boxes = std::make_unique<ScriptedBoxes>();
    }
    void cleanup()
    {
        QCOMPARE(boxes->unexpectedPrompts, 0);
        boxes.reset();
    }

    void opening_data()
    {
        QTest::addColumn<TestDiary::Kind>("kind");
        QTest::addColumn<Damage>("damaged");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("exportExit");
        const auto sealed = TestDiary::Kind::Sealed;
        const auto plain = TestDiary::Kind::Plain;
        const QString right = TestDiary::Password;
        const QString wrong = QStringLiteral("secreT");
        QTest::newRow("sealed, right password") << sealed << Damage::None << right << Outcome::Opens << 0;
        QTest::newRow("sealed, wrong password") << sealed << Damage::None << wrong << Outcome::WrongPassword << 1;
        QTest::newRow("damaged envelope, right password")
            << sealed << Damage::Envelope << right << Outcome::EnvelopeDamaged << 1;
        QTest::newRow("damaged envelope, wrong password")
            << sealed << Damage::Envelope << wrong << Outcome::EnvelopeDamaged << 1;
        QTest::newRow("one ciphertext changed") << sealed << Damage::Ciphertext << right << Outcome::Opens << 1;
        QTest::newRow("an entry's date changed") << sealed << Damage::DateMoved << right << Outcome::Opens << 1;
        QTest::newRow("a text in the clear, the flag cleared")
            << sealed << Damage::ClearStraggler << right << Outcome::Opens << 0;
        QTest::newRow("a planted text") << sealed << Damage::Planted << right << Outcome::Opens << 0;
        QTest::newRow("plain, right password") << plain << Damage::None << right << Outcome::Opens << 0;
        QTest::newRow("plain, wrong password") << plain << Damage::None << wrong << Outcome::WrongPassword << 0;
        QTest::newRow("password in the clear, right") << plain << Damage::ClearPassword << right << Outcome::Opens << 0;
        QTest::newRow("password in the clear, wrong")
            << plain << Damage::ClearPassword << wrong << Outcome::WrongPassword << 0;
    }
    void opening()
    {
        QFETCH(TestDiary::Kind, kind);
        QFETCH(Damage, damaged);
        QFETCH(QString, typed);
        QFETCH(Outcome, outcome);
        QFETCH(int, exportExit);
        TestDiary diary(kind);
        diary.addEntry(dayA, textA);
        diary.addEntry(dayB, textB);
        diary.addEntry(dayC, textC);
        damage(diary, damaged);
        const QVariant passBefore = diary.storedPassword();
        const bool sealed = kind == TestDiary::Kind::Sealed;

        // mossvale-admin export, with the typed password on standard input.
        const AdminRun exported = runAdmin({QStringLiteral("export"), QStringLiteral("--format"),
                                            QStringLiteral("json"), QStringLiteral("--db"), diary.path()},
                                           typed.toUtf8() + '\n');
        QVERIFY2(exported.exitCode == exportExit, qPrintable(exported.err));
        if (outcome == Outcome::EnvelopeDamaged)
            QVERIFY2(!exported.err.contains(QStringLiteral("wrong password")), qPrintable(exported.err));
        if (exportExit == 0) {
            QVERIFY(exported.outText().contains(textA));
            if (damaged == Damage::Planted || damaged == Damage::ClearStraggler) {
                // Left out, and said so.
                QVERIFY(!exported.outText().contains(clearB));
                QVERIFY2(exported.err.contains(QStringLiteral("left out"))
                             && exported.err.contains(dayB.toString(Qt::ISODate)),
                         qPrintable(exported.err));
            } else {
                QVERIFY(exported.outText().contains(textB));
            }
        }

        // The password window.
        App::setFolderForTesting(diary.folder());
        WindowFlow flow;
        flow.start();
        QPointer<Form3> window = flow.passwordWindow();
        QVERIFY(window);
        window->Text1->setText(typed);
        QTest::mouseClick(window->Label2, Qt::LeftButton);

        if (outcome != Outcome::Opens) {
            QVERIFY(!flow.mainWindow());
            QVERIFY(window->isVisible());
            if (outcome == Outcome::WrongPassword) {
                QCOMPARE(boxes->messages, QStringList{Form3::WrongPasswordMessage});
                QVERIFY(boxes->errors.isEmpty());
            } else {
                QVERIFY(!boxes->messages.contains(Form3::WrongPasswordMessage));
                QCOMPARE(boxes->errors.size(), 1);
                QCOMPARE(boxes->errors[0].first, int(StoreError::EnvelopeDamaged));
                QVERIFY2(boxes->errors[0].second.contains(QStringLiteral("损坏")), qPrintable(boxes->errors[0].second));
            }
            QCOMPARE(diary.storedPassword(), passBefore);
            window->close();
            return;
        }
        QVERIFY(boxes->errors.isEmpty());
        QVERIFY(flow.mainWindow());
        Form1 &form = *flow.mainWindow();

        // A sealed diary keeps its envelope; a plain one is sealed now, and
        // says so.
        if (sealed) {
            QCOMPARE(diary.storedPassword(), passBefore);
        } else {
            QVERIFY(Password::isEnvelope(diary.storedPassword()));
            QVERIFY(boxes->messages.contains(diarySealedMessage()));
        }
        QVERIFY(Password::matches(diary.storedPassword(), typed));

        // Every day shows what it holds; a damaged one says so and costs nothing else.
        const QString damagedMessage = DateText::fromDate(dayB) + Form1::DayDamagedSuffix;
        const QString notWritten = DateText::fromDate(dayB) + Form1::DayNotWrittenSuffix;
        QCOMPARE(shownOn(form, dayA), textA);
        QCOMPARE(shownOn(form, dayC), textC);
        const QByteArray before = fileHash(diary.path());
        switch (damaged) {
        case Damage::Ciphertext:
            QCOMPARE(shownOn(form, dayB), damagedMessage);
            QCOMPARE(fileHash(diary.path()), before); // nothing was written
            QCOMPARE(shownOn(form, dayA), textA);
            break;
        case Damage::DateMoved:
            QCOMPARE(shownOn(form, dayB), notWritten);
            QCOMPARE(shownOn(form, dayD), DateText::fromDate(dayD) + Form1::DayDamagedSuffix);
            QCOMPARE(fileHash(diary.path()), before);
            break;
        case Damage::ClearStraggler:
        case Damage::Planted:
            // Told as not the program's, never put into the text area.
            QCOMPARE(shownOn(form, dayB), DateText::fromDate(dayB) + Form1::DayPlantedSuffix);
            QCOMPARE(form.Text1->toPlainText(), QString());
            QCOMPARE(fileHash(diary.path()), before);
            break;
        default:
            QCOMPARE(shownOn(form, dayB), textB);
        }

        // Overwriting through the window stores the new text sealed (the
        // damaged entry, the straggler and the planted one alike; a plain
        // diary is sealed by now).
        const QDate target = damaged == Damage::DateMoved ? dayD : dayB;
        const QString rewritten = QStringLiteral("改写 rewritten 𝄞");
        overwriteThroughWindow(form, target, rewritten);
        QCOMPARE(diary.entriesOn(target), QList<QVariant>{rewritten});
        QCOMPARE(typeOfText(diary, target), QStringLiteral("blob"));
        QCOMPARE(typeOfText(diary, dayA), QStringLiteral("blob"));
        QCOMPARE(shownOn(form, target), rewritten);

        if (damaged == Damage::ClearStraggler) {
            // mossvale-admin encrypt never seals a planted text into the
            // owner's: it names it and leaves it.
            diary.addClearRow(stored(dayD), clearB);
            const AdminRun run
                = runAdmin({QStringLiteral("encrypt"), QStringLiteral("--db"), diary.path()}, typed.toUtf8() + '\n');
            QVERIFY2(run.exitCode != 0 && run.err.contains(dayD.toString(Qt::ISODate)), qPrintable(run.err));
            QCOMPARE(diary.queryOne(QStringLiteral("SELECT count(*) FROM yz WHERE typeof(yz) <> 'blob'")),
                     QStringLiteral("1"));
            QCOMPARE(shownOn(form, dayD), DateText::fromDate(dayD) + Form1::DayPlantedSuffix);
        }
        form.close();
        QTRY_COMPARE(boxes->endCalls, 1);
    }

    // `mossvale-admin encrypt` on a plain diary: with the right password every
    // text is sealed and the program opens the diary with the same password;
    // no page of the file keeps a text. A wrong password changes nothing.
    void encryptPlainDiary_data()
    {
        QTest::addColumn<bool>("clearPassword");
        QTest::addColumn<QString>("typed");
        QTest::newRow("hashed password, right") << false << TestDiary::Password;
        QTest::newRow("hashed password, wrong") << false << QStringLiteral("nope");
        QTest::newRow("password in the clear, right") << true << TestDiary::Password;
        QTest::newRow("password in the clear, wrong") << true << QStringLiteral("nope");
    }
    void encryptPlainDiary()
    {
        QFETCH(bool, clearPassword);
        QFETCH(QString, typed);
        TestDiary diary(TestDiary::Kind::Plain);
        const QStringList texts = {textA, textB, QStringLiteral("plain words hidden afterwards 隐藏 🌊")};
        diary.addEntry(dayA, texts[0]);
        diary.addEntry(dayB, texts[1]);
        diary.addEntry(dayC, texts[2]);
        // Overwritten and deleted before: their old pages must go too.
        diary.exec(
            QStringLiteral("UPDATE yz SET yz = 'an earlier draft, overwritten' WHERE date = '%1'").arg(stored(dayC)));
        diary.exec(QStringLiteral("UPDATE yz SET yz = '%1' WHERE date = '%2'").arg(texts[2], stored(dayC)));
        if (clearPassword)
            damage(diary, Damage::ClearPassword);
        const QByteArray before = fileBytes(diary.path());
        QVERIFY(!clearTextIn(before, texts).isEmpty()); // what the check below would see

        const AdminRun run
            = runAdmin({QStringLiteral("encrypt"), QStringLiteral("--db"), diary.path()}, typed.toUtf8() + '\n');
        if (typed != TestDiary::Password) {
            QVERIFY(run.exitCode != 0);
            QVERIFY2(run.err.contains(QStringLiteral("wrong password")), qPrintable(run.err));
            QCOMPARE(fileBytes(diary.path()), before);
            QCOMPARE(QDir(diary.folder()).entryList(QDir::Files), QStringList{QStringLiteral("data.sql")});
            return;
        }
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(Password::isEnvelope(diary.storedPassword()));
        // No file in the folder keeps a text, nor the draft that was overwritten.
        for (const QString &name : QDir(diary.folder()).entryList(QDir::Files)) {
            const QString found = clearTextIn(fileBytes(diary.folder() + u'/' + name),
                                              texts + QStringList{QStringLiteral("an earlier draft")});
            QVERIFY2(found.isEmpty(), qPrintable(name + QStringLiteral(": ") + found));
        }
        QCOMPARE(storedRows(diary.path()),
                 (StoredRows{{stored(dayA), texts[0]}, {stored(dayB), texts[1]}, {stored(dayC), texts[2]}}));

        // The program opens it with the same password.
        App::setFolderForTesting(diary.folder());
        WindowFlow flow;
        flow.start();
        flow.passwordWindow()->Text1->setText(typed);
        QTest::mouseClick(flow.passwordWindow()->Label2, Qt::LeftButton);
        QVERIFY(boxes->errors.isEmpty());
        QVERIFY(flow.mainWindow());
        QCOMPARE(shownOn(*flow.mainWindow(), dayB), texts[1]);
        flow.mainWindow()->close();
        QTRY_COMPARE(boxes->endCalls, 1);
    }
};

QTEST_MAIN(TestOpening)
#include "tst_opening.moc"
