// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/datacontrol.h"

#include <QWidget>

class ClickLabel;
class QLabel;
class QLineEdit;

// The password window: the first window and the only way into the diary.
class Form3 : public QWidget
{
    Q_OBJECT
public:
    static inline const QString EmptyPasswordMessage = QStringLiteral("这么私人的地方,没密码不能进去哦!");
    static inline const QString WrongPasswordMessage = QStringLiteral("老兄,没密码你就不要按了好吗?怕你按坏键盘呢!");

    explicit Form3(QWidget *parent = nullptr);

    void Form_Load();
    // What the window tells of the diary it opens (tooltip and description).
    static QString diaryNamed(const QString &path);
    // The record source opens by itself once loading has finished; a failure
    // is told in a message box and the window stays open without a result.
    // A missing diary is returned untold: the window flow offers to make one.
    // Returns the failure, if any.
    std::optional<StoreError> openRecordSourceAtLoad();

    // The diary's key that the right password opened (nothing for a diary
    // kept in the clear), handed once to whoever opens the main window.
    std::optional<DataKey> takeKey() { return std::exchange(m_openedKey, std::nullopt); }

    QLabel *Label1;
    QLineEdit *Text1;
    ClickLabel *Label2;
    DataControl Data1;

protected:
    // Escape ends the program: the window has no close box.
    void keyPressEvent(QKeyEvent *event) override;

signals:
    // The right password was given: the window flow unloads this window and
    // opens the main window.
    void passwordAccepted();
    // A password was entered while there is no diary yet (the offer to make
    // one was declined): the window flow offers it again.
    void diaryMissing();

private:
    void Label2_Click();
    // A diary kept in the clear is sealed at its first right password; one
    // that cannot be written opens as before, and the user is told. The key
    // its texts are sealed under now, if they are.
    std::optional<DataKey> sealDiaryKeptInClear(OpenResult &admin, const QString &typed, bool needsRehash);
    // A key envelope made with weaker Argon2id settings than this release
    // uses is made anew, quietly.
    void strengthenEnvelope(OpenResult &admin, const QString &typed, const DataKey &key);

    std::optional<DataKey> m_openedKey;
    // No diary was found when the record source opened.
    bool m_diaryMissing = false;
};
