// SPDX-License-Identifier: MIT
// The About window's pixels: the gradient bands and the label standing on them.

#include "qt/fade_form.h"
#include "qt/form_about.h"
#include "qt_test_support.h"
#include "ui/fade_bands.h"

#include <QImage>
#include <QLabel>
#include <QTest>

using namespace trevanic;
using namespace trevanic::qt;
using namespace trevanic::qt::testing;

namespace {

// Any window can be faded; this one has nothing else on it.
class FadedWidget : public QWidget {
protected:
    // Paints the whole widget in bands that go from kBlue to kBlack, with nothing else drawn over
    // them.
    void paintEvent(QPaintEvent*) override { FadeForm(*this, kBlue, kBlack); }
};

// grab renders the widget off screen, and converting to RGB32 makes every pixel opaque so it can
// be compared with a plain QColor.
QImage Pixels(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor BlueLevel(int blue) {
    return QColor(0, 0, blue);
}

// The colour each pixel row of a faded client area must have: the band that covers it.
QList<QColor> RowColours(int width, int height) {
    // Each band fills the rows from its top up to, but not including, its bottom. The y < height
    // bound stops a band that runs past the last row from writing outside the list. A row that no
    // band covers keeps a default QColor, which matches no pixel.
    QList<QColor> rows(height);
    for (const FadeBand& band : FadeBands(width, height, kBlue, kBlack)) {
        for (int y = band.top; y < band.bottom && y < height; ++y)
            rows[y] = QColor(RedOf(band.colour), GreenOf(band.colour), BlueOf(band.colour));
    }
    return rows;
}

} // namespace

class FormAboutTest : public QObject {
    Q_OBJECT

private slots:
    void isAFixedLightGreyWindowWithTheCaption() {
        FormAbout about;
        // Equal minimum and maximum sizes make the window impossible to resize, and the missing
        // minimize and maximize hints leave only the close button.
        QCOMPARE(about.size(), QSize(313, 163));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QCOMPARE(about.windowTitle(), "Trevanic 1.0.1");
        QCOMPARE(about.palette().color(QPalette::Window), QColor(192, 192, 192));
        QVERIFY(!(about.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void labelSaysWhatTheProgramIs() {
        FormAbout about;
        const auto& label = Find<QLabel>(about, "Label1");
        QCOMPARE(label.geometry(), QRect(8, 8, 297, 145));
        QVERIFY(
            label.text().startsWith("Trevanic 1.0.1 built 20230606 20240103\n\nutility for upload firmware\n"
                                    "'avrdude' and 'esptools' based\n\n"));
        // The text must use \n line breaks only, with no \r left in it.
        QVERIFY(!label.text().contains('\r'));
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor(192, 192, 0));
    }

    // Band k has blue level 255 - k*3.984375, rounded. For band 32 that gives 255 - 127.5 = 127.5,
    // which rounds to 128. For band 63 it gives 255 - 251 = 4, and the bottom row, 162, still has
    // that last level.
    void bandsRunFromPureBlueToBlueFour() {
        FormAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QImage image = Pixels(about);
        const auto bands = FadeBands(313, 163, kBlue, kBlack);
        QCOMPARE(image.pixelColor(2, 0), BlueLevel(255));
        QCOMPARE(image.pixelColor(310, 1), BlueLevel(255));
        QCOMPARE(image.pixelColor(2, bands[32].top), BlueLevel(128));
        QCOMPARE(image.pixelColor(2, bands[63].top), BlueLevel(4));
        QCOMPARE(image.pixelColor(2, 162), BlueLevel(4));
    }

    // Left of the label every row shows its band; none shows the grey window colour.
    void everyRowHasItsBandsColour() {
        FormAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QImage image = Pixels(about);
        const QList<QColor> rows = RowColours(313, 163);
        for (int y = 0; y < 163; ++y)
            QCOMPARE(image.pixelColor(3, y), rows[y]);
    }

    // Every pixel inside the label's rectangle is checked. None may be the grey window colour,
    // more than 100 must be the label's text colour, and more than half must match their row's
    // band, which shows the label has no background of its own.
    void labelTextStandsOnTheGradient() {
        FormAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QImage image = Pixels(about);
        const QList<QColor> rows = RowColours(313, 163);
        const QRect label = Find<QLabel>(about, "Label1").geometry();
        int textPixels = 0;
        int gradientPixels = 0;
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                QVERIFY2(pixel != QColor(192, 192, 192), "grey behind the label");
                textPixels += pixel == QColor(192, 192, 0);
                gradientPixels += pixel == rows[y];
            }
        }
        QVERIFY2(textPixels > 100, qPrintable(QString("%1 text pixels").arg(textPixels)));
        QVERIFY(gradientPixels > label.width() * label.height() / 2);
    }

    // At 160 rows each of 64 bands is 2.5 rows high, so rows 0-1 are band 1, rows 2-4 band 2 and
    // rows 5-7 band 3. That gives levels 255, round(251.02) = 251 and round(247.03) = 247. Both
    // edge columns are checked.
    void aWindowOf300By160HasBandsTwoAndAHalfRowsHigh() {
        FadedWidget window;
        window.resize(300, 160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = Pixels(window);
        const int bandOf[] = {1, 1, 2, 2, 2, 3, 3, 3};
        for (int y = 0; y < 8; ++y) {
            const QColor expected = BlueLevel(qRound(255 - (bandOf[y] - 1) * 3.984375));
            QCOMPARE(image.pixelColor(0, y), expected);
            QCOMPARE(image.pixelColor(299, y), expected);
        }
        QCOMPARE(image.pixelColor(150, 159), BlueLevel(4));
    }

    // At 320 rows each band is 5 rows high, so row 4 still has 255 and row 5 starts band 2 at 251.
    void resizingRepaintsWithTheNewBandHeight() {
        FadedWidget window;
        window.resize(300, 160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(300, 320);
        QTRY_COMPARE(window.height(), 320);
        const QImage image = Pixels(window);
        QCOMPARE(image.pixelColor(10, 4), BlueLevel(255)); // rows 0-4 are band 1 now
        QCOMPARE(image.pixelColor(10, 5), BlueLevel(251));
        QCOMPARE(image.pixelColor(10, 319), BlueLevel(4));
    }
};

QTEST_MAIN(FormAboutTest)
#include "form_about_test.moc"
