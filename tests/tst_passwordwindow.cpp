// SPDX-License-Identifier: GPL-3.0-or-later
// The password window and the way from it to the main window.
#include "app/windowflow.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "shell/newdiary.h"
#include "shell/storemessages.h"
#include "store/datacontrol.h"
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/diarylock.h"
#include "store/entrydate.h"
#include "store/keyenvelope.h"
#include "store/password.h"
#include "store/remembereddiary.h"
#include "tests/mainwindowtest.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>

using Answer = Boxes::NewDiaryAnswer;
using Answers = QList<Answer>;

class TestPasswordWindow : public QObject
{
    Q_OBJECT

    // Starts the program on `folder` and clicks the enter label with `typed`.
    static void typeAndEnter(WindowFlow &flow, const QString &typed)
    {
        Form3 *form = flow.passwordWindow();
        QVERIFY(form);
        form->Text1->setText(typed);
        QTest::mouseClick(form->Label2, Qt::LeftButton);
    }

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QApplication::topLevelWidgets().isEmpty()
                || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                                [](QWidget *w) { return w->isVisible(); }));
    }

    void layout()
    {
        TestDiary diary;
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        Form3 form;
        QCOMPARE(form.size(), QSize(213, 111));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.Label1->geometry(), QRect(24, 16, 161, 17));
        QCOMPARE(form.Text1->geometry(), QRect(64, 48, 89, 18));
        QCOMPARE(form.Label2->geometry(), QRect(96, 80, 33, 17));
        QCOMPARE(form.Label1->text(), QStringLiteral("输入密码才可以看我的日记哦"));
        QCOMPARE(form.Label2->text(), QStringLiteral("Enter"));
        QCOMPARE(form.Text1->echoMode(), QLineEdit::Password);
        QCOMPARE(form.Text1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, form.Text1), int(u'*'));
        QCOMPARE(form.Label2->focusPolicy(), Qt::NoFocus);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(QApplication::focusWidget(), form.Text1);
        savePicture(&form, QStringLiteral("password-window"));
    }

    // The window without a mouse: Return and keypad Enter in the password
    // box are a click on the enter label, Escape ends the program.
    void keys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("message"); // empty: the main window opens
        QTest::addColumn<bool>("ended");
        const QKeySequence ret(Qt::Key_Return), enter(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)),
            escape(Qt::Key_Escape);
        QTest::newRow("Return, right") << TestDiary::Password << ret << QString() << false;
        QTest::newRow("keypad Enter, right") << TestDiary::Password << enter << QString() << false;
        QTest::newRow("Return, empty") << QString() << ret << Form3::EmptyPasswordMessage << false;
        QTest::newRow("keypad Enter, wrong")
            << QStringLiteral("guess") << enter << Form3::WrongPasswordMessage << false;
        QTest::newRow("Escape") << TestDiary::Password << escape << QString() << true;
    }
    void keys()
    {
        QFETCH(QString, typed);
        QFETCH(QKeySequence, key);
        QFETCH(QString, message);
        QFETCH(bool, ended);
        TestDiary diary;
        diary.addEntry(App::today(), QStringLiteral("today"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        QPointer<Form3> form = flow.passwordWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), form->Text1);
        QTest::keyClicks(form->Text1, typed);
        // Another holder of the box's buffer, as a dialog's copy would be:
        // once the password is taken, what it holds is overwritten where it
        // lies; a refused one stays as typed.
        const QString held = form->Text1->text();
        QTest::keySequence(form->Text1, key);
        QCOMPARE(held, ended || !message.isEmpty() ? typed : QString(typed.size(), QChar(0)));

        QVERIFY(boxes.errors.isEmpty());
        QCOMPARE(boxes.endCalls, ended ? 1 : 0);
        if (ended) {
            QVERIFY(boxes.messages.isEmpty());
            QVERIFY(!flow.mainWindow());
            form->close();
        } else if (message.isEmpty()) {
            QVERIFY(boxes.messages.isEmpty());
            QVERIFY(flow.mainWindow() && flow.mainWindow()->isVisible());
            QVERIFY(!form || !form->isVisible());
            flow.mainWindow()->close();
        } else {
            // Refused as by a click; the box keeps the text and the focus.
            QCOMPARE(boxes.messages, QStringList{message});
            QVERIFY(!flow.mainWindow());
            QCOMPARE(form->Text1->text(), typed);
            QCOMPARE(QApplication::focusWidget(), form->Text1);
            form->close();
        }
    }

    void check_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QVariant hash = Password::hash(TestDiary::Password);
        const QString empty = Form3::EmptyPasswordMessage;
        const QString wrong = Form3::WrongPasswordMessage;
        QTest::newRow("right") << hash << QStringLiteral("secret") << QString();
        QTest::newRow("empty box") << hash << QString() << empty;
        QTest::newRow("wrong") << hash << QStringLiteral("guess") << wrong;
        QTest::newRow("other letter case") << hash << QStringLiteral("Secret") << wrong;
        QTest::newRow("leading blank") << hash << QStringLiteral(" secret") << wrong;
        QTest::newRow("trailing blank") << hash << QStringLiteral("secret ") << wrong;
        QTest::newRow("blanks are not empty") << hash << QStringLiteral("   ") << wrong;
        QTest::newRow("null password") << QVariant() << QStringLiteral("secret") << wrong;
        QTest::newRow("empty stored password") << QVariant(QString()) << QStringLiteral("x") << wrong;
        QTest::newRow("clear text, right")
            << QVariant(QStringLiteral(" 我的 Pass ")) << QStringLiteral(" 我的 Pass ") << QString();
        QTest::newRow("clear text, other case") << QVariant(QStringLiteral("Pass")) << QStringLiteral("pass") << wrong;
        QTest::newRow("clear text of blanks") << QVariant(QStringLiteral("  ")) << QStringLiteral("  ") << QString();
        QTest::newRow("cjk, right") << QVariant(Password::hash(QStringLiteral("日记密码")))
                                    << QStringLiteral("日记密码") << QString();
    }
    void check()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestDiary diary(TestDiary::Kind::Plain);
        if (stored.isValid())
            diary.exec(QStringLiteral("UPDATE admin SET pass = '%1'").arg(stored.toString()));
        else
            diary.exec(QStringLiteral("UPDATE admin SET pass = NULL"));
        diary.addEntry(App::today(), QStringLiteral("today"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        QPointer<Form3> form = flow.passwordWindow();
        typeAndEnter(flow, typed);

        QVERIFY(boxes.errors.isEmpty());
        if (message.isEmpty()) {
            // A diary kept in the clear is sealed at its first right password.
            QCOMPARE(boxes.messages, QStringList{diarySealedMessage()});
            QVERIFY(flow.mainWindow());
            QVERIFY(flow.mainWindow()->isVisible());
            QVERIFY(!form || !form->isVisible());
            QVERIFY(!form || form->Text1->text().isEmpty());
            QVERIFY(Password::isEnvelope(diary.storedPassword()));
            QVERIFY(Password::matches(diary.storedPassword(), typed));
            flow.mainWindow()->close();
            QTRY_COMPARE(boxes.endCalls, 1);
        } else {
            QCOMPARE(boxes.messages, QStringList{message});
            QVERIFY(!flow.mainWindow());
            QVERIFY(form->isVisible());
            // The typed text stays; a second click compares it again.
            QCOMPARE(form->Text1->text(), typed);
            QTest::mouseClick(form->Label2, Qt::LeftButton);
            QCOMPARE(boxes.messages, QStringList({message, message}));
            QCOMPARE(diary.storedPassword(), stored);
            form->close();
        }
    }

    // A diary as the first releases and hand-made files keep it (the
    // password in the clear or hashed, the texts as TEXT, every day at
    // midnight, the file readable by others) is sealed at its first right
    // password: afterwards no text is in the file's bytes or its backup's,
    // the file is the owner's alone, the same password opens every text, and
    // the user is told once what became of older backups.
    void oldDiarySealedAtItsFirstRightPassword_data()
    {
        QTest::addColumn<bool>("clearPassword");
        QTest::newRow("password in the clear") << true;
        QTest::newRow("hashed password") << false;
    }
    void oldDiarySealedAtItsFirstRightPassword()
    {
        QFETCH(bool, clearPassword);
        TestDiary diary(TestDiary::Kind::Plain);
        if (clearPassword)
            diary.exec(QStringLiteral("UPDATE admin SET pass = 'secret'"));
        const QStringList texts{QStringLiteral("今天下雨了 rainy confidential"),
                                QStringLiteral("昨天的秘密 yesterday secret"), QStringLiteral("很久以前 long ago 𠀀")};
        const QList<QDate> days{App::today(), App::today().addDays(-1), App::today().addDays(-400)};
        for (int i = 0; i < texts.size(); ++i)
            diary.addEntry(days[i], texts[i]);
        QVERIFY(diary.queryOne(QStringLiteral("SELECT count(*) FROM yz WHERE typeof(yz) = 'text' "
                                              "AND date LIKE '% 00:00:00'"))
                == QStringLiteral("3"));
        QVERIFY(QFile::setPermissions(diary.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));
        QVERIFY(!clearTextInDiaryFiles(diary.path(), texts).isEmpty());
        App::setFolderForTesting(diary.folder());
        {
            ScriptedBoxes boxes;
            WindowFlow flow;
            flow.start();
            typeAndEnter(flow, TestDiary::Password);

            QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
            QCOMPARE(boxes.messages, QStringList{diarySealedMessage()});
            QVERIFY(flow.mainWindow() && flow.mainWindow()->isVisible());
            const BackgroundBackup::Outcome backup = flow.backup()->wait();
            QVERIFY(!backup.made.isEmpty());
            QCOMPARE(clearTextInDiaryFiles(diary.path(), texts), QString());
            QCOMPARE(clearTextInDiaryFiles(backup.made, texts), QString());
            QCOMPARE(modeOf(diary.path()), 0600);
            QVERIFY(Password::isEnvelope(diary.storedPassword()));
            for (const QString &path : {diary.path(), backup.made}) {
                Diary sealed = Diary::open(path);
                const Password::Check check = Password::check(sealed.passwordRow()->stored, TestDiary::Password);
                QVERIFY(check.key);
                QStringList opened;
                DiaryEntries::forEach(
                    sealed,
                    [&](const DiaryEntry &entry) {
                        QVERIFY(entry.textIsSealed);
                        opened.prepend(entry.decodedText());
                    },
                    &*check.key);
                QCOMPARE(opened, texts);
            }
            // The main window works on the sealed diary with the key it was handed.
            loadDay(*flow.mainWindow(), days[1]);
            QCOMPARE(flow.mainWindow()->Text1->toPlainText(), texts[1]);
            flow.mainWindow()->close();
            QTRY_COMPARE(boxes.endCalls, 1);
        }

        // Told once: the next start opens the sealed diary without a word.
        ScriptedBoxes again;
        WindowFlow next;
        next.start();
        typeAndEnter(next, TestDiary::Password);
        QCOMPARE(again.messages, QStringList());
        QVERIFY(next.mainWindow() && next.mainWindow()->isVisible());
        next.mainWindow()->close();
        QTRY_COMPARE(again.endCalls, 1);
    }

    // A key envelope made with weaker Argon2id settings than new ones use
    // (8 KiB, one pass) is made anew at the right password, without a word;
    // the key stays the same, so every text still opens.
    void weakEnvelopeIsWrappedAnew()
    {
        TestDiary diary;
        diary.addEntry(App::today(), QStringLiteral("今天"));
        diary.addEntry(App::today().addDays(-1), QStringLiteral("昨天"));
        const QString weak = KeyEnvelope::make(TestDiary::Password, *diary.key(), KeyEnvelope::Settings{1, 8});
        diary.exec(QStringLiteral("UPDATE admin SET pass = '%1'").arg(weak));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        typeAndEnter(flow, TestDiary::Password);
        QCOMPARE(boxes.messages, QStringList());
        QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
        QVERIFY(flow.mainWindow() && flow.mainWindow()->isVisible());
        const QString now = diary.storedPassword().toString();
        QVERIFY(now != weak);
        QVERIFY(!KeyEnvelope::weakerThanDefault(KeyEnvelope::settingsOf(now)));
        QVERIFY(Password::matches(now, TestDiary::Password));
        QCOMPARE(diary.entriesOn(App::today().addDays(-1)), QList<QVariant>{QStringLiteral("昨天")});
        loadDay(*flow.mainWindow(), App::today().addDays(-1));
        QCOMPARE(flow.mainWindow()->Text1->toPlainText(), QStringLiteral("昨天"));
        flow.mainWindow()->close();
        QTRY_COMPARE(boxes.endCalls, 1);
    }

    // The main window is built while the password window waits, hidden and
    // unloaded; a wrong password leaves it so, the right one shows that very
    // window, loaded with the key it opened.
    void theMainWindowIsBuiltWhileThePasswordIsTyped()
    {
        TestDiary diary;
        diary.addEntry(App::today().addDays(-1), QStringLiteral("昨天"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        QVERIFY(flow.start());
        QTRY_VERIFY(flow.mainWindowAhead());
        const QPointer<Form1> ahead = flow.mainWindowAhead();
        QVERIFY(!ahead->isVisible());
        typeAndEnter(flow, QStringLiteral("wrong"));
        QCOMPARE(boxes.messages, QStringList{Form3::WrongPasswordMessage});
        QCOMPARE(flow.mainWindowAhead(), ahead.data());
        QVERIFY(!ahead->isVisible() && !flow.mainWindow());

        typeAndEnter(flow, TestDiary::Password);
        QCOMPARE(flow.mainWindow(), ahead.data());
        QVERIFY(!flow.mainWindowAhead());
        QVERIFY(ahead->isVisible());
        QCOMPARE(boxes.messages.last(), Form1::TodayNotWrittenMessage);
        loadDay(*ahead, App::today().addDays(-1));
        QCOMPARE(ahead->Text1->toPlainText(), QStringLiteral("昨天"));
        ahead->close();
        QTRY_COMPARE(boxes.endCalls, 1);
        QCOMPARE(boxes.errors, (QList<QPair<int, QString>>()));
    }

    void onlyTheFirstPasswordRowCounts()
    {
        TestDiary diary;
        diary.exec(QStringLiteral("INSERT INTO admin (pass) VALUES ('second')"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        typeAndEnter(flow, QStringLiteral("second"));
        QCOMPARE(boxes.messages, QStringList{Form3::WrongPasswordMessage});
        QCOMPARE(diary.storedPassword(1), QVariant(QStringLiteral("second")));
        flow.passwordWindow()->close();
    }

    void noPasswordRow()
    {
        TestDiary diary;
        diary.exec(QStringLiteral("DELETE FROM admin"));
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        typeAndEnter(flow, QString());
        QCOMPARE(boxes.messages, QStringList{Form3::EmptyPasswordMessage});
        typeAndEnter(flow, QStringLiteral("secret"));
        QCOMPARE(boxes.errors.size(), 1);
        QCOMPARE(boxes.endCalls, 0);
        QVERIFY(flow.passwordWindow()->isVisible());
        flow.passwordWindow()->close();
        QTRY_COMPARE(boxes.endCalls, 1);
    }

    // No diary at either place: the program names both and offers to make
    // one in the user's data folder. Each row answers the boxes in turn.
    void firstRun_data()
    {
        QTest::addColumn<Answers>("createAnswers");
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("created");
        // A file stands where the diary's folder would be made.
        QTest::addColumn<bool>("blocked");
        const QString pw = QStringLiteral("新的 pw");
        const QString empty = NewDiary::EmptyPasswordMessage;
        const QString mismatch = NewDiary::MismatchMessage;
        const QString created = QStringLiteral("created");
        const Answer create = Answer::Create, cancel = Answer::Cancel;
        QTest::newRow("create") << Answers{create} << QStringList{pw, pw} << QStringList{created} << true << false;
        QTest::newRow("cancel") << Answers{cancel} << QStringList() << QStringList() << false << false;
        QTest::newRow("empty, cancel") << Answers{create, cancel} << QStringList{QString()} << QStringList{empty}
                                       << false << false;
        QTest::newRow("mismatch, cancel")
            << Answers{create, cancel} << QStringList{pw, pw + u' '} << QStringList{mismatch} << false << false;
        QTest::newRow("mismatch, then create")
            << Answers{create, create} << QStringList{pw, QStringLiteral("x"), pw, pw} << QStringList{mismatch, created}
            << true << false;
        QTest::newRow("folder cannot be made")
            << Answers{create} << QStringList{pw, pw} << QStringList() << false << true;
    }
    void firstRun()
    {
        QFETCH(Answers, createAnswers);
        QFETCH(QStringList, passwords);
        QFETCH(QStringList, messages);
        QFETCH(bool, created);
        QFETCH(bool, blocked);
        QTemporaryDir programFolder;
        TestDataHome home;
        App::setFolderForTesting(programFolder.path());
        const QString path = home.diaryPath();
        if (blocked) {
            QFile file(home.diaryFolder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ScriptedBoxes boxes;
        boxes.createAnswers = createAnswers;
        boxes.answers = passwords;
        WindowFlow flow;
        flow.start();

        // The offer names both places and comes again after each refusal.
        QCOMPARE(boxes.createOffers.size(), createAnswers.size());
        for (const QString &offer : boxes.createOffers) {
            QVERIFY2(offer.contains(programFolder.path() + QStringLiteral("/data.sql")), qPrintable(offer));
            QVERIFY2(offer.contains(path), qPrintable(offer));
        }
        QCOMPARE(boxes.unexpectedPrompts, 0);
        QVERIFY(boxes.answers.isEmpty());
        // Before the password is chosen, the user hears that nobody can
        // recover it.
        if (!boxes.prompts.isEmpty())
            QVERIFY2(boxes.prompts.first().contains(QStringLiteral("没有办法找回")), qPrintable(boxes.prompts.first()));
        QVERIFY(std::all_of(boxes.maskedPrompts.cbegin(), boxes.maskedPrompts.cend(), [](bool m) { return m; }));
        QCOMPARE(boxes.messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            if (messages[i] == QLatin1String("created"))
                QVERIFY2(boxes.messages[i].contains(path), qPrintable(boxes.messages[i]));
            else
                QCOMPARE(boxes.messages[i], messages[i]);
        }
        // No password is ever shown back.
        for (const QString &text : boxes.messages + boxes.createOffers)
            QVERIFY(passwords.isEmpty() || passwords.first().isEmpty() || !text.contains(passwords.first()));
        // A diary that cannot be made is a run-time error naming the folder.
        QCOMPARE(boxes.errors.size(), blocked ? 1 : 0);
        if (blocked)
            QVERIFY2(boxes.errors.first().second.contains(home.diaryFolder()), qPrintable(boxes.errors.first().second));
        QVERIFY(QDir(programFolder.path()).isEmpty());

        Form3 *form = flow.passwordWindow();
        QVERIFY(form && form->isVisible());
        if (created) {
            QCOMPARE(modeOf(home.diaryFolder()), 0700);
            QCOMPARE(modeOf(path), 0600);
            // The new diary is this copy's from now on: its lock is this
            // machine's, and the diary lies alone.
            QCOMPARE(QDir(home.diaryFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList{QStringLiteral("data.sql")});
            QVERIFY(QFileInfo::exists(DiaryLock::pathFor(path)));
            // The password window works on the new diary at once.
            typeAndEnter(flow, QStringLiteral("wrong"));
            QCOMPARE(boxes.messages.last(), Form3::WrongPasswordMessage);
            typeAndEnter(flow, passwords.last());
            QVERIFY(flow.mainWindow() && flow.mainWindow()->isVisible());
            QVERIFY(boxes.errors.isEmpty());
            flow.mainWindow()->close();
        } else {
            // Nothing made, not even the folder; the window stays as it was.
            const QStringList madeInHome = blocked ? QStringList{QStringLiteral("Mossvale")} : QStringList();
            QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), madeInHome);
            typeAndEnter(flow, QString());
            QCOMPARE(boxes.messages.last(), Form3::EmptyPasswordMessage);
            // A password with no diary to check it against: the diary is
            // offered again (cancelled here), no failure is reported.
            const qsizetype offersBefore = boxes.createOffers.size();
            typeAndEnter(flow, QStringLiteral("secret"));
            QCOMPARE(boxes.errors.size(), blocked ? 1 : 0);
            QCOMPARE(boxes.createOffers.size(), offersBefore + 1);
            QVERIFY(form->Text1->text().isEmpty());
            QVERIFY(!flow.mainWindow());
            QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), madeInHome);
            QVERIFY(QDir(programFolder.path()).isEmpty());
            form->close();
        }
        QTRY_COMPARE(boxes.endCalls, 1);
    }

    // 选择文件夹… at the first run: the diary is made as data.sql in the
    // folder chosen, or, when one is there already (a synced folder filled on
    // another computer), that one goes on to the password window and nothing
    // is made; a cancelled folder dialog brings the offer back. The diary is
    // remembered once its password opened it, not before.
    void firstRunInAChosenFolder_data()
    {
        QTest::addColumn<Answers>("createAnswers");
        QTest::addColumn<bool>("dialogCancelled");
        QTest::addColumn<bool>("diaryThere");
        QTest::addColumn<QString>("opened"); // "chosen", "default", or none
        const Answer create = Answer::Create, folder = Answer::ChooseFolder, cancel = Answer::Cancel;
        QTest::newRow("a new diary there") << Answers{folder} << false << false << QStringLiteral("chosen");
        QTest::newRow("a diary there already") << Answers{folder} << false << true << QStringLiteral("chosen");
        QTest::newRow("dialog cancelled, then create")
            << Answers{folder, create} << true << false << QStringLiteral("default");
        QTest::newRow("dialog cancelled, then cancel") << Answers{folder, cancel} << true << false << QString();
    }
    void firstRunInAChosenFolder()
    {
        QFETCH(Answers, createAnswers);
        QFETCH(bool, dialogCancelled);
        QFETCH(bool, diaryThere);
        QFETCH(QString, opened);
        QTemporaryDir programFolder, synced;
        TestDataHome home;
        App::setFolderForTesting(programFolder.path());
        const auto forget = qScopeGuard([] { App::chooseDiary(QString()); });
        const QString chosenPath = synced.filePath(QStringLiteral("data.sql"));
        QByteArray before;
        if (diaryThere) {
            TestDiary(synced.path()).addEntry(QDate(2026, 12, 13), QStringLiteral("written on the other computer"));
            QFile file(chosenPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        }
        const QString expected = opened == QLatin1String("chosen") ? chosenPath
            : opened.isEmpty()                                     ? QString()
                                                                   : home.diaryPath();
        const QString pw = diaryThere ? TestDiary::Password : QStringLiteral("新的 pw");
        ScriptedBoxes boxes;
        boxes.createAnswers = createAnswers;
        boxes.folderAnswers = {dialogCancelled ? QString() : synced.path()};
        if (!diaryThere && !expected.isEmpty())
            boxes.answers = {pw, pw};
        WindowFlow flow;
        flow.start();

        QCOMPARE(boxes.createOffers.size(), createAnswers.size());
        QCOMPARE(boxes.folderDialogs, 1);
        // The password is asked for only for a diary made.
        QCOMPARE(boxes.unexpectedPrompts, 0);
        QVERIFY(boxes.answers.isEmpty());
        QVERIFY(boxes.errors.isEmpty());
        QCOMPARE(QFile::exists(home.diaryPath()), expected == home.diaryPath());
        QCOMPARE(QFile::exists(chosenPath), expected == chosenPath);
        if (diaryThere) {
            QCOMPARE(boxes.messages, QStringList{foundInFolderMessage(chosenPath)});
            QFile file(chosenPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        } else {
            QCOMPARE(boxes.messages, expected.isEmpty() ? QStringList() : QStringList{createdMessage(expected)});
        }
        QVERIFY(QDir(programFolder.path()).isEmpty());

        Form3 *form = flow.passwordWindow();
        QVERIFY(form && form->isVisible());
        QCOMPARE(RememberedDiary::read(), QString());
        if (expected.isEmpty()) {
            form->close();
            QTRY_COMPARE(boxes.endCalls, 1);
            return;
        }
        // The password window goes on with the diary made or found.
        QCOMPARE(form->toolTip(), Form3::diaryNamed(expected));
        typeAndEnter(flow, QStringLiteral("wrong"));
        QCOMPARE(boxes.messages.last(), Form3::WrongPasswordMessage);
        QCOMPARE(RememberedDiary::read(), QString());
        typeAndEnter(flow, pw);
        QVERIFY(flow.mainWindow() && flow.mainWindow()->isVisible());
        QCOMPARE(RememberedDiary::read(), expected);
        if (diaryThere) {
            loadDay(*flow.mainWindow(), QDate(2026, 12, 13));
            QCOMPARE(flow.mainWindow()->Text1->toPlainText(), QStringLiteral("written on the other computer"));
        }
        flow.mainWindow()->close();
        QTRY_COMPARE(boxes.endCalls, 1);
    }

    // The window remembers the diary whose right password opened it, for its
    // next start. A refused password and a window left with Escape leave
    // what was remembered as it was, and so does a portable copy, which is
    // found beside the program anyway. A configuration folder that takes no
    // file stops nothing.
    void remembersTheDiaryItOpened_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::addColumn<QString>("typed"); // empty: Escape
        QTest::addColumn<bool>("blocked");  // a file stands where the configuration folder would be
        QTest::addColumn<QString>("remembered");
        const QString diary = QStringLiteral("diary"), earlier = QStringLiteral("earlier");
        QTest::newRow("right password") << false << TestDiary::Password << false << diary;
        QTest::newRow("wrong password") << false << QStringLiteral("guess") << false << earlier;
        QTest::newRow("left with Escape") << false << QString() << false << earlier;
        QTest::newRow("portable copy") << true << TestDiary::Password << false << earlier;
        QTest::newRow("configuration folder blocked") << false << TestDiary::Password << true << QString();
    }
    void remembersTheDiaryItOpened()
    {
        QFETCH(bool, portable);
        QFETCH(QString, typed);
        QFETCH(bool, blocked);
        QFETCH(QString, remembered);
        TestDataHome home;
        const TestDiary earlier, diary;
        if (blocked)
            QVERIFY(QFile(QFileInfo(RememberedDiary::filePath()).path()).open(QIODevice::WriteOnly));
        else
            RememberedDiary::write(earlier.path());
        QTemporaryDir programFolder;
        App::setFolderForTesting(portable ? diary.folder() : programFolder.path());
        const auto forget = qScopeGuard([] { App::chooseDiary(QString()); });
        if (!portable)
            App::chooseDiary(diary.path()); // mossvale PATH
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        if (typed.isEmpty())
            QTest::keyClick(flow.passwordWindow(), Qt::Key_Escape);
        else
            typeAndEnter(flow, typed);
        QCOMPARE(flow.mainWindow() != nullptr, typed == TestDiary::Password);
        QVERIFY(boxes.errors.isEmpty());
        const QMap<QString, QString> paths{{QStringLiteral("diary"), diary.path()},
                                           {QStringLiteral("earlier"), earlier.path()}};
        QCOMPARE(RememberedDiary::read(), paths.value(remembered));
        if (!blocked)
            QCOMPARE(modeOf(RememberedDiary::filePath()), 0600);
        if (flow.mainWindow())
            flow.mainWindow()->close();
        if (flow.passwordWindow())
            flow.passwordWindow()->close();
    }

    // A conflict copy a sync service left beside the diary is offered after
    // the right password, and one that arrives while the window is open as
    // it comes, each once: 以后再说 leaves it there; 合并 merges it, moves it
    // into the backups and says what came of it.
    void conflictCopiesBesideTheDiaryAreOffered()
    {
        const TestDiary diary;
        const QString copy = diary.folder() + QStringLiteral("/data.sync-conflict-20261214-101010-ABCDEFG.sql");
        QVERIFY(QFile::copy(diary.path(), copy));
        // The later copy has a day of its own, and arrives as a sync service
        // puts it there: written under another name, then renamed.
        QTemporaryDir elsewhere;
        QVERIFY(QFile::copy(diary.path(), elsewhere.filePath(QStringLiteral("data.sql"))));
        const QDate day(2026, 12, 2);
        TestDiary(elsewhere.path(), TestDiary::Kind::Sealed, TestDiary::Make::Existing)
            .addEntry(day, QStringLiteral("副本里的一天"));
        QTemporaryDir programFolder;
        App::setFolderForTesting(programFolder.path());
        const auto forget = qScopeGuard([] { App::chooseDiary(QString()); });
        App::chooseDiary(diary.path());
        ScriptedBoxes boxes;
        boxes.questionAnswers = {false, true};
        WindowFlow flow;
        flow.start();
        typeAndEnter(flow, TestDiary::Password);
        QVERIFY(flow.mainWindow());
        QCOMPARE(boxes.questions.size(), 1);
        QVERIFY2(boxes.questions.last().contains(copy)
                     && boxes.questions.last().contains(QStringLiteral("有 0 天不同")),
                 qPrintable(boxes.questions.last()));
        QCOMPARE(boxes.questionButtons.last(), (QStringList{Form1::MergeButton, Form1::MergeLaterButton}));
        QVERIFY(QFile::exists(copy));

        const QString later = diary.folder() + QStringLiteral("/data (conflicted copy 2026-12-14 111111).sql");
        const QString arriving = diary.folder() + QStringLiteral("/.arriving.tmp");
        QVERIFY(QFile::copy(elsewhere.filePath(QStringLiteral("data.sql")), arriving));
        QVERIFY(QFile::rename(arriving, later));
        QTRY_COMPARE(boxes.questions.size(), 2);
        QVERIFY2(boxes.questions.last().contains(later)
                     && boxes.questions.last().contains(QStringLiteral("有 1 天不同")),
                 qPrintable(boxes.questions.last()));
        QTRY_VERIFY(!QFile::exists(later));
        QVERIFY(QFile::exists(diary.folder() + QStringLiteral("/backups/") + QFileInfo(later).fileName()));
        QCOMPARE(diary.entriesOn(day), QList<QVariant>{QStringLiteral("副本里的一天")});
        QVERIFY2(boxes.messages.last().contains(QStringLiteral("加进 1 天")), qPrintable(boxes.messages.last()));
        QTest::qWait(200);
        QCOMPARE(boxes.questions.size(), 2);
        QVERIFY(QFile::exists(copy));
        flow.mainWindow()->close();
        QTRY_COMPARE(boxes.endCalls, 1);
    }

    // A conflict copy whose password was changed on its machine: the offer
    // says its days cannot be counted yet, 合并 asks for its password, and
    // the copy merges with the right one; a wrong one merges nothing.
    void aCopyUnderAnotherPasswordAsksForIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("its password") << QStringLiteral("另一个密码");
        QTest::newRow("a wrong one") << QStringLiteral("不对");
    }
    void aCopyUnderAnotherPasswordAsksForIt()
    {
        QFETCH(QString, typed);
        const bool right = typed == QStringLiteral("另一个密码");
        const TestDiary diary;
        const QDate day(2026, 12, 2);
        QTemporaryDir elsewhere;
        const QString made = elsewhere.filePath(QStringLiteral("data.sql"));
        QVERIFY(QFile::copy(diary.path(), made));
        {
            const DataKey otherKey = changePassword(made, diary.key(), QStringLiteral("另一个密码"));
            Diary copyDiary = Diary::open(made);
            DiaryEntries::Writer(copyDiary, &otherKey).add(EntryDate(day), QByteArray("副本里的一天"));
        }
        const QString copy = diary.folder() + QStringLiteral("/data.sync-conflict-20261214-101010-ABCDEFG.sql");
        QVERIFY(QFile::copy(made, copy));
        QTemporaryDir programFolder;
        App::setFolderForTesting(programFolder.path());
        const auto forget = qScopeGuard([] { App::chooseDiary(QString()); });
        App::chooseDiary(diary.path());
        ScriptedBoxes boxes;
        boxes.questionAnswers = {true};
        boxes.answers = {typed};
        WindowFlow flow;
        flow.start();
        typeAndEnter(flow, TestDiary::Password);
        QVERIFY(flow.mainWindow());
        QCOMPARE(boxes.questions.size(), 1);
        QVERIFY2(boxes.questions.first().contains(QStringLiteral("合并时要输入它的密码")),
                 qPrintable(boxes.questions.first()));
        QCOMPARE(boxes.prompts, QStringList{Form1::CopyPasswordPrompt});
        QCOMPARE(boxes.maskedPrompts, QList<bool>{true});
        QCOMPARE(diary.entriesOn(day), right ? QList<QVariant>{QStringLiteral("副本里的一天")} : QList<QVariant>());
        QCOMPARE(QFile::exists(copy), !right);
        if (right)
            QVERIFY2(boxes.messages.last().contains(QStringLiteral("加进 1 天")), qPrintable(boxes.messages.last()));
        else
            QCOMPARE(boxes.messages.last(), Form1::CopyWrongPasswordMessage);
        flow.mainWindow()->close();
        QTRY_COMPARE(boxes.endCalls, 1);
    }

    // A remembered diary that is not there (a drive not plugged in) is passed
    // over for the user's data folder, and the user hears so once the
    // password window is up; the diary opened instead is remembered.
    void aRememberedDiaryNotThereIsPassedOver()
    {
        QTemporaryDir programFolder, elsewhere;
        TestDataHome home;
        QVERIFY(QDir().mkpath(home.diaryFolder()));
        const TestDiary diary(home.diaryFolder());
        const QString gone = elsewhere.filePath(QStringLiteral("stick/data.sql"));
        RememberedDiary::write(gone);
        App::setFolderForTesting(programFolder.path());
        ScriptedBoxes boxes;
        WindowFlow flow;
        flow.start();
        QCOMPARE(boxes.messages, QStringList{rememberedMissingMessage(gone, home.diaryPath())});
        QVERIFY(boxes.messages.first().contains(gone) && boxes.messages.first().contains(home.diaryPath()));
        QCOMPARE(flow.passwordWindow()->toolTip(), Form3::diaryNamed(home.diaryPath()));
        typeAndEnter(flow, TestDiary::Password);
        QVERIFY(flow.mainWindow() && flow.mainWindow()->isVisible());
        QCOMPARE(RememberedDiary::read(), home.diaryPath());
        flow.mainWindow()->close();
        QTRY_COMPARE(boxes.endCalls, 1);
    }

    void databasePathIgnoresTheCurrentFolder()
    {
        QTemporaryDir programFolder, current;
        TestDataHome home;
        for (const QString &folder : {programFolder.path(), current.path()})
            QVERIFY(QFile(folder + QStringLiteral("/data.sql")).open(QIODevice::WriteOnly));
        App::setFolderForTesting(programFolder.path());
        QDir::setCurrent(current.path());
        QCOMPARE(App::databasePath(), programFolder.path() + QStringLiteral("/data.sql"));
        QFile::remove(programFolder.path() + QStringLiteral("/data.sql"));
        QCOMPARE(App::databasePath(), home.diaryPath());
        App::setFolderForTesting(QString());
        QCOMPARE(App::folder(), QCoreApplication::applicationDirPath());
    }
};

QTEST_MAIN(TestPasswordWindow)
#include "tst_passwordwindow.moc"
