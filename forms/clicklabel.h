// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QLabel>
#include <QList>

class QShortcut;

// A text label that serves as a button: it reacts to a mouse click while it is
// enabled, is drawn greyed while disabled, and never takes the keyboard focus.
// Its keyboard shortcut and assistive tools click it by the same rules, and
// screen readers meet it as a button named by its text.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr);

    // Text colour while enabled; a disabled label always draws grey.
    void setTextColor(const QColor &color);

    // Keys that click the label anywhere in its window. The first one is
    // named at the end of the tooltip, which is the label's text when the
    // label has no tooltip of its own.
    void setShortcuts(const QList<QKeySequence> &keys);
    QKeySequence shortcut() const;

    // Whether the label reacts to clicks at all; one that does not, such as
    // the clock, is plain text to a screen reader.
    bool isAction() const;
    // Whether a click would reach it now: enabled, shown and not lying under
    // another control, as the pop-up calendar covers some labels.
    bool takesClick() const;
    // A click from the keyboard or an assistive tool: clicked() when the
    // label takes clicks, nothing otherwise.
    void activate();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
    QShortcut *m_shortcut = nullptr;
};
