// SPDX-License-Identifier: GPL-3.0-or-later
// The password boxes take at most Password::MaxTypedLength characters: a
// pasted text of millions is cut there instead of freezing the window.
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "shell/qtboxes.h"
#include "store/password.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

class TestPasswordLimits : public QObject
{
    Q_OBJECT

private slots:
    void thePasswordWindowTakesAtMost1024()
    {
        TestDiary diary;
        App::setFolderForTesting(diary.folder());
        ScriptedBoxes boxes;
        Form3 form;
        QCOMPARE(form.Text1->maxLength(), 1024);
        form.show();
        QElapsedTimer timer;
        timer.start();
        form.Text1->insert(QString(16 * 1024 * 1024, u'密'));
        QCOMPARE(form.Text1->text().size(), 1024);
        QVERIFY(timer.elapsed() < 60000);
    }

    void theMaskedInputBoxTakesAtMost1024_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<int>("limit");
        QTest::newRow("masked") << true << 1024;
        QTest::newRow("plain text") << false << 32767; // QLineEdit's own
    }
    void theMaskedInputBoxTakesAtMost1024()
    {
        QFETCH(bool, masked);
        QFETCH(int, limit);
        int seen = -1;
        QTimer::singleShot(0, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QInputDialog *>(widget)) {
                    seen = dialog->findChild<QLineEdit *>()->maxLength();
                    dialog->reject();
                }
            }
        });
        QtBoxes boxes;
        QCOMPARE(boxes.inputBox(QStringLiteral("密码"), masked), QString());
        QCOMPARE(seen, limit);
    }
};

QTEST_MAIN(TestPasswordLimits)
#include "tst_passwordlimits.moc"
