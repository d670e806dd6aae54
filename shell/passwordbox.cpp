// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/passwordbox.h"

#include <QLineEdit>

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
