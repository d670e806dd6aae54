// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/passwordbox.h"

#include "store/password.h"

#include <QInputMethodQueryEvent>
#include <QLineEdit>

namespace {

// Answers the input method's question whether the box takes it: no. A line
// box answers yes whatever its attributes say, so the answer is replaced.
class NoInputMethod : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::InputMethodQuery)
            return false;
        auto *query = static_cast<QInputMethodQueryEvent *>(event);
        watched->event(query);
        if (query->queries() & Qt::ImEnabled)
            query->setValue(Qt::ImEnabled, false);
        return true;
    }
};

} // namespace

void makePasswordBox(QLineEdit *box)
{
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(Password::MaxTypedLength);
    const Qt::InputMethodHints secret
        = Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    box->setInputMethodHints(secret);
    // A box inside a dialog may take its hints from the dialog (QInputDialog's
    // does): the dialog says the same.
    if (QWidget *window = box->window(); window != box)
        window->setInputMethodHints(window->inputMethodHints() | secret);
    // Keys reach the box as typed, never through a composition.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    static const QString filterName = QStringLiteral("noInputMethod");
    if (!box->findChild<QObject *>(filterName, Qt::FindDirectChildrenOnly)) {
        auto *filter = new NoInputMethod(box);
        filter->setObjectName(filterName);
        box->installEventFilter(filter);
    }
}

QString takePassword(QLineEdit *box)
{
    // text() shares the box's own buffer (and a dialog's copy of it); the
    // caller's copy is made apart before that buffer is overwritten.
    const QString held = box->text();
    QString taken(held.constData(), held.size());
    emptyPasswordBox(box);
    return taken;
}

void emptyPasswordBox(QLineEdit *box)
{
    QString held = box->text();
    wipeShared(held);
    // setText, unlike clear(), forgets the undo steps rather than adding one
    // that holds the removed characters.
    box->setText(QString());
}
