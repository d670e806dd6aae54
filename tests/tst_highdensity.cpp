// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a screen of two device pixels to the pixel (run with
// QT_SCALE_FACTOR=2): the layout keeps its size in pixels, and the background
// is the picture painted at twice the size, not the small one scaled up.
#include "tests/mainwindowtest.h"

#include <QPlainTextEdit>
#include <QTest>

class TestHighDensity : public MainWindowTest
{
    Q_OBJECT

    // The device pixels of `area` (in pixels) in `shot` and in `picture` that differ.
    static int differences(const QImage &shot, const QImage &picture, const QRect &area)
    {
        int count = 0;
        const QRect device(area.topLeft() * 2, area.size() * 2);
        for (int y = device.top(); y <= device.bottom(); ++y)
            for (int x = device.left(); x <= device.right(); ++x)
                count += (shot.pixel(x, y) & 0xffffff) != (picture.pixel(x, y) & 0xffffff);
        return count;
    }

private slots:
    void init() { startWithNewDiary(); }
    void cleanup() { checkNothingUnexpected(); }

    void backgroundIsTheTwiceAsLargePicture()
    {
        auto form = openMainWindow();
        QCOMPARE(form->devicePixelRatioF(), 2.0);
        QCOMPARE(form->size(), QSize(602, 430));
        QCOMPARE(form->Text1->geometry(), QRect(8, 120, 313, 289));

        const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), QSize(1204, 860));
        const QImage sharp = QImage(QStringLiteral(":/background@2x.jpg")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(sharp.size(), QSize(1200, 860));
        const QImage scaledUp = QImage(QStringLiteral(":/background.jpg"))
                                    .scaled(1200, 860, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
        // Where no control lies over the picture: the leaves at the top left
        // and the panel's heading.
        for (const QRect &area : {QRect(0, 0, 320, 54), QRect(440, 120, 140, 80)}) {
            QCOMPARE(differences(shot, sharp, area), 0);
            QVERIFY(differences(shot, scaledUp, area) > area.width() * area.height());
        }
        savePicture(form.get(), QStringLiteral("main-window-2x"));
    }
};

QTEST_MAIN(TestHighDensity)
#include "tst_highdensity.moc"
