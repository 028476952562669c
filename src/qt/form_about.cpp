// SPDX-License-Identifier: MIT
#include "qt/form_about.h"

#include "qt/colours.h"
#include "qt/fade_form.h"
#include "qt/fonts.h"
#include "qt/twips.h"
#include "ui/about_text.h"
#include "ui/application_facts.h"
#include "ui/colour.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

namespace trevanic::qt {

// The window has a close button and a fixed size but no minimise or maximise buttons; it is its
// own top-level window even when given a parent.
FormAbout::FormAbout(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      label1_(new QLabel(this)) {
    setObjectName("FormAbout");
    setWindowTitle(QString::fromStdString(WindowCaption(kApplicationFacts)));
    setFixedSize(Px(4695), Px(2445));
    QPalette background = palette();
    background.setColor(QPalette::Window, ToQColor(kLightGrey));
    setPalette(background);
    setAutoFillBackground(true);

    label1_->setObjectName("Label1");
    // The label has 120 of margin on both sides: 120 + 4455 + 120 = 4695, the form's width.
    label1_->setGeometry(Px(120), Px(120), Px(4455), Px(2175));
    label1_->setFont(ComicFont(12));
    label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1_->setWordWrap(true); // a long notice wraps inside the label rather than being cut off
    QPalette text = label1_->palette();
    text.setColor(QPalette::WindowText, ToQColor(kAboutTextColour));
    label1_->setPalette(text);
    label1_->setAutoFillBackground(false); // the gradient shows through
    // Line ends of "\r\n" become "\n" so each break is counted once in the label.
    label1_->setText(QString::fromStdString(AboutText(kApplicationFacts)).replace("\r\n", "\n"));
}

// Escape closes the window as it would a dialog; every other key goes on to QWidget's own
// handling.
void FormAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormAbout::paintEvent(QPaintEvent*) {
    // The whole form is painted from kBlue to kBlack, under the label that fills no background of
    // its own.
    FadeForm(*this, kBlue, kBlack);
}

void FormAbout::resizeEvent(QResizeEvent*) {
    update(); // the bands depend on the height, so all of them move
}

} // namespace trevanic::qt
