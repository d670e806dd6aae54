#include "clicklabel.h"

#include <QMouseEvent>
#include <QShortcut>

ClickLabel::ClickLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void ClickLabel::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Active, QPalette::WindowText, color);
    p.setColor(QPalette::Inactive, QPalette::WindowText, color);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    setPalette(p);
}

void ClickLabel::setShortcuts(const QList<QKeySequence> &keys)
{
    const QString base = toolTip().isEmpty() ? text().simplified() : toolTip();
    // A shortcut whose parent is this label is off while the label is
    // disabled or hidden, just as the label then takes no click.
    if (!m_shortcut) {
        m_shortcut = new QShortcut(this);
        m_shortcut->setContext(Qt::WindowShortcut);
        m_shortcut->setAutoRepeat(false);
        connect(m_shortcut, &QShortcut::activated, this, &ClickLabel::activate);
    }
    m_shortcut->setKeys(keys);
    if (!keys.isEmpty())
        setToolTip(base + QStringLiteral(" (") + keys.first().toString(QKeySequence::NativeText) + u')');
}

QKeySequence ClickLabel::shortcut() const
{
    return m_shortcut ? m_shortcut->key() : QKeySequence();
}

bool ClickLabel::takesClick() const
{
    if (!isEnabled() || !isVisible())
        return false;
    const QWidget *parent = parentWidget();
    return !parent || parent->childAt(geometry().center()) == this;
}

void ClickLabel::activate()
{
    if (takesClick())
        emit clicked();
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}
