#pragma once

#include <QLabel>

// A text label that serves as a button: it reacts to a mouse click while it is
// enabled, is drawn greyed while disabled, and never takes the keyboard focus.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr);

    // Text colour while enabled; a disabled label always draws grey.
    void setTextColor(const QColor &color);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
