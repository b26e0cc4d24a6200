#ifndef TOUCHBUTTON_H
#define TOUCHBUTTON_H

#include <QPushButton>

// A finger-sized push button that shows its text in small print under its icon, so that a
// 73-pixel button can carry both a picture and a word.
class TouchButton : public QPushButton {
    Q_OBJECT
public:
    explicit TouchButton(QWidget* parent = nullptr);

    // With a caption: the icon above the caption's small print, not beside it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif
