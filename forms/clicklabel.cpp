// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/clicklabel.h"

#include <QAccessibleWidget>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QShortcut>

namespace {

// What a screen reader meets: a button named by the label's text, with a
// press action and the label's shortcut; a label that takes no clicks is
// plain text.
class AccessibleClickLabel : public QAccessibleWidget
{
public:
    // The role passed here is only the starting one; role() decides it again on each call.
    explicit AccessibleClickLabel(ClickLabel *label) : QAccessibleWidget(label, QAccessible::Button) { }

    QAccessible::Role role() const override
    {
        // A label counts as a button only while some slot is connected to clicked, so the role
        // follows the connections.
        return label()->isAction() ? QAccessible::Button : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        const QString named = label()->accessibleName();
        switch (t) {
        case QAccessible::Name:
            // Without an accessible name, the label's text with its whitespace collapsed names it.
            return named.isEmpty() ? label()->text().simplified() : named;
        case QAccessible::Description:
            // A label named apart from its changing text, as the clock is,
            // tells that text when asked and never announces it by itself.
            if (!named.isEmpty() && label()->accessibleDescription().isEmpty() && !label()->isAction())
                return label()->text();
            return QAccessibleWidget::text(t);
        case QAccessible::Accelerator:
            // Empty while no shortcut has been set, because shortcut() then returns an empty
            // sequence.
            return label()->shortcut().toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Lying under the calendar, the label cannot be reached.
        if (label()->isVisible() && label()->isEnabled() && !label()->takesClick())
            state.invisible = true;
        return state;
    }

    QStringList actionNames() const override
    {
        return label()->isAction() ? QStringList{pressAction()} : QStringList();
    }

    void doAction(const QString &name) override
    {
        // activate() checks takesClick() again, so a covered, hidden or disabled label ignores the
        // action.
        if (name == pressAction() && label()->isAction())
            label()->activate();
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        const QString keys = text(QAccessible::Accelerator);
        if (name != pressAction() || keys.isEmpty())
            return {};
        return {keys};
    }

private:
    ClickLabel *label() const { return static_cast<ClickLabel *>(widget()); }
};

QAccessibleInterface *clickLabelAccessible(const QString &className, QObject *object)
{
    // Returning null lets Qt try its other factories for every other class.
    if (className == QLatin1String(ClickLabel::staticMetaObject.className()) && object && object->isWidgetType())
        return new AccessibleClickLabel(static_cast<ClickLabel *>(object));
    return nullptr;
}

} // namespace

ClickLabel::ClickLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // A function-local static is initialised once, so the factory is installed by the first label
    // constructed and never again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(clickLabelAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    // The label takes no keyboard focus; keys reach it only through its shortcut.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void ClickLabel::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Active, QPalette::WindowText, color);
    p.setColor(QPalette::Inactive, QPalette::WindowText, color);
    // Whatever colour is given, a disabled label is drawn in mid grey.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    setPalette(p);
}

void ClickLabel::setShortcuts(const QList<QKeySequence> &keys)
{
    // With no tooltip, the text names the label, so the tooltip becomes, for example, "Today
    // (Ctrl+T)" with the first key in native text.
    const QString base = toolTip().isEmpty() ? text().simplified() : toolTip();
    // A shortcut whose parent is this label is off while the label is
    // disabled or hidden, just as the label then takes no click.
    if (!m_shortcut) {
        // Made on the first call and reused afterwards. Activations go through activate(), so they
        // obey takesClick().
        m_shortcut = new QShortcut(this);
        m_shortcut->setContext(Qt::WindowShortcut);
        m_shortcut->setAutoRepeat(false);
        connect(m_shortcut, &QShortcut::activated, this, &ClickLabel::activate);
    }
    // An empty list clears the keys and leaves the tooltip as it is.
    m_shortcut->setKeys(keys);
    if (!keys.isEmpty())
        setToolTip(base + QStringLiteral(" (") + keys.first().toString(QKeySequence::NativeText) + u')');
}

QKeySequence ClickLabel::shortcut() const
{
    return m_shortcut ? m_shortcut->key() : QKeySequence();
}

bool ClickLabel::isAction() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ClickLabel::clicked));
}

bool ClickLabel::takesClick() const
{
    if (!isEnabled() || !isVisible())
        return false;
    const QWidget *parent = parentWidget();
    // The centre of the geometry, in the parent's coordinates, is hit-tested. childAt returns the
    // topmost child there, so a sibling lying over the label makes this false.
    return !parent || parent->childAt(geometry().center()) == this;
}

void ClickLabel::activate()
{
    if (takesClick())
        emit clicked();
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click. Accepting it keeps the press from reaching the parent.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a left release inside the label after a left press, so dragging out before
    // releasing cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}
