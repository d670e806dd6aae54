// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for the window benchmarks: the least a Qt 6 Widgets program does
// to show a frameless 602 x 430 window, centred on the screen, like Mossvale's
// main window. Mossvale's figures are read against this one's.
//
//   mossvale-floor               the window alone
//   mossvale-floor --gate        first a frameless 213 x 111 window; a click on
//                                it closes it and shows the big one
//   mossvale-floor --text-area   the window with a focused text area, whose
//                                cursor blinks, where Mossvale's has one
//   mossvale-floor --gate --password-widgets
//                                the small window holds what Mossvale's password
//                                window shows: a line of Chinese text in the
//                                program's font and a password box
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWidget>

namespace {

void showCentred(QWidget &window, int width, int height)
{
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(width, height);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(screen.center() - QPoint(width / 2, height / 2));
    window.show();
}

// Stands in for the password window: a click anywhere opens the big window.
class Gate : public QWidget
{
public:
    explicit Gate(QWidget &next) : m_next(next) { }

protected:
    void mouseReleaseEvent(QMouseEvent *) override
    {
        hide();
        showCentred(m_next, 602, 430);
    }

private:
    QWidget &m_next;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    if (arguments.contains(QStringLiteral("--text-area"))) {
        auto *text = new QPlainTextEdit(&window);
        text->setGeometry(8, 120, 313, 289);
        text->setFocus();
    }

    Gate gate(window);
    if (arguments.contains(QStringLiteral("--password-widgets"))) {
        QFont font;
        font.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
        font.setPointSize(9);
        app.setFont(font);
        auto *label = new QLabel(QStringLiteral("输入密码才可以看我的日记哦"), &gate);
        label->setGeometry(24, 16, 161, 17);
        auto *password = new QLineEdit(&gate);
        password->setGeometry(64, 48, 89, 18);
        password->setEchoMode(QLineEdit::Password);
        password->setFocus();
    }
    if (arguments.contains(QStringLiteral("--gate"))) {
        gate.setWindowTitle(QStringLiteral("FloorGate"));
        showCentred(gate, 213, 111);
    } else {
        showCentred(window, 602, 430);
    }
    return app.exec();
}
