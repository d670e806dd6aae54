// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form3.h"

#include <QDir>

#include "forms/clicklabel.h"
#include "forms/windowlook.h"
#include "shell/appinfo.h"
#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "shell/loadfailure.h"
#include "shell/passwordbox.h"
#include "shell/progresswait.h"
#include "shell/storemessages.h"
#include "store/diaryformat.h"
#include "store/draftfile.h"
#include "store/legacydraft.h"
#include "store/password.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>

namespace {

// The password box shows every character as '*'.
class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

Form3::Form3(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Form3"));
    makeBorderless(this, 3195, 1665);

    Label1 = new QLabel(QStringLiteral("输入密码才可以看我的日记哦"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(360, 240, 2415, 255));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(960, 720, 1335, 270));
    auto *stars = new StarPasswordStyle;
    stars->setParent(Text1);
    Text1->setStyle(stars);
    makePasswordBox(Text1);
    Text1->setAccessibleName(QStringLiteral("密码"));

    Label2 = new ClickLabel(QStringLiteral("Enter"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(1440, 1200, 495, 255));
    Label2->setAlignment(Qt::AlignCenter);
    connect(Label2, &ClickLabel::clicked, this, &Form3::Label2_Click);
    // Return and keypad Enter in the password box check it as the enter
    // label does, so the window needs no mouse.
    connect(Text1, &QLineEdit::returnPressed, this, &Form3::Label2_Click);

    Text1->setFocus();
}

void Form3::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        EndProgram();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form3::Form_Load()
{
    Data1.setDatabaseName(App::databasePath());
    Data1.setRecordSource(DiaryFormat::passwordQuery());
    // Which diary the password opens, for the mouse and the screen reader:
    // the window itself names none.
    const QString diary = diaryNamed(Data1.DatabaseName());
    setToolTip(diary);
    setAccessibleDescription(diary);
}

QString Form3::diaryNamed(const QString &path)
{
    return QStringLiteral("日记: %1").arg(QDir::toNativeSeparators(path));
}

std::optional<StoreError> Form3::openRecordSourceAtLoad()
{
    // The first window to open the diary is the one that tells how it is.
    const std::optional<StoreError> failure = Data1.openAtLoad();
    m_diaryMissing = failure && failure->cause() == StoreError::Cause::Missing;
    if (failure && failure->cause() != StoreError::Cause::Missing)
        MsgBox(loadFailureMessage(Data1.DatabaseName(), *failure));
    else if (!failure && Data1.readOnly())
        MsgBox(readOnlyMessage(Data1.DatabaseName()));
    return failure;
}

void Form3::Label2_Click()
{
    runHandler(Activity::PasswordCheck, [this] {
        // A refused password stays in the box as typed, so that a slip can be
        // mended; a right one is taken out of it below and overwritten. The
        // window's own copy is wiped as the handler ends.
        const QString shown = Text1->text();
        const SecretText typed(QString(shown.constData(), shown.size()));
        if (typed.isEmpty()) {
            MsgBox(EmptyPasswordMessage);
            return;
        }
        if (m_diaryMissing) {
            // There is nothing to check it against: no failure to report,
            // but a diary still to be made.
            emptyPasswordBox(Text1);
            emit diaryMissing();
            return;
        }
        // The password is checked against the file at the diary's path now,
        // should one have been put there while the window waited.
        if (Data1.fileReplaced())
            Data1.reopen();
        OpenResult &admin = Data1.Recordset();
        // In a sealed diary the right password also opens the diary's key.
        Password::Check check = admin.checkPassword(typed.text());
        if (!check.matched) {
            MsgBox(WrongPasswordMessage);
            return;
        }
        if (check.key)
            strengthenEnvelope(admin, typed.text(), *check.key);
        m_openedKey = check.key ? std::move(check.key) : sealDiaryKeptInClear(admin, typed.text(), check.needsRehash);
        // The box's buffer is overwritten where it lies, its undo steps gone.
        emptyPasswordBox(Text1);
        emit passwordAccepted();
    });
}

void Form3::strengthenEnvelope(OpenResult &admin, const QString &typed, const DataKey &key)
{
    if (Data1.readOnly())
        return;
    // Should the file refuse the change, the diary still opens with the
    // envelope it has, and the change is tried again next time.
    try {
        admin.strengthenEnvelope(typed, key);
    } catch (const StoreError &) { }
}

std::optional<DataKey> Form3::sealDiaryKeptInClear(OpenResult &admin, const QString &typed, bool needsRehash)
{
    std::optional<StoreError> failure;
    if (!Data1.readOnly()) {
        try {
            std::optional<DataKey> key;
            runWithProgress(sealingProgressText(), [&] { key = admin.encryptDiary(typed); });
            // A draft typed while the diary was in the clear is the owner's
            // as much as the diary was: it is sealed with it.
            const DraftFile::Binding binding = Data1.draftBinding();
            DraftFile::sealPlainDraft(DraftFile::pathFor(Data1.DatabaseName()), *key, binding);
            LegacyDraft::sealPlainDraft(Data1.DatabaseName(), *key, binding);
            MsgBox(diarySealedMessage(Data1.removedLeftovers()));
            return key;
        } catch (const StoreError &error) {
            failure = error;
        }
    }
    MsgBox(diaryStaysUnsealedMessage(Data1.DatabaseName(), failure ? &*failure : nullptr));
    if (needsRehash) {
        // A password kept in the clear (or hashed with weaker settings) is
        // at least kept as this release hashes it. Should the file refuse
        // the change, the diary still opens and it is tried again next time.
        try {
            admin.setPassword(typed);
        } catch (const StoreError &) { }
    }
    return std::nullopt;
}
