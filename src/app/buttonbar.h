#ifndef BUTTONBAR_H
#define BUTTONBAR_H

#include "settings/settings.h"

#include <QGraphicsWidget>
#include <QList>

class QGraphicsScene;
class QTimeLine;
class UIButton;

// Strip of navigation buttons across the bottom fifth of the scene, shown and hidden as a whole.
class ButtonBar : public QGraphicsWidget {
    Q_OBJECT
public:
    // The bar reads its animation switch from settings at each show and hide.
    explicit ButtonBar(const Settings& settings = Settings(), QGraphicsItem* parent = nullptr);

    void addButton(UIButton* button);
    QList<UIButton*> buttons() const { return buttons_; }
    void setGeometryToScene(QGraphicsScene* scene);
    // Places every button (null) or just the given one in its slot.
    void updateLayout(UIButton* button = nullptr);
    void setButtonAcceptInput(bool accept);

    bool isShown() const { return shown_ == 1; }
    QTimeLine* timeLine() const { return timer_; }
    // The animation switch, read afresh so a change applies at the next show or hide.
    bool animationEnabled() const { return settings_.animateButtons(); }

signals:
    void hideDone();
    void animationDone();

public slots:
    void animatedShow();
    void animatedHide();
    void frameChanged(int frame);
    void updateButton(UIButton* button);
    void updateButton();

private slots:
    void animationFinished();

private:
    void setButtonScale(qreal scale);

    Settings settings_;
    QList<UIButton*> buttons_;
    QTimeLine* timer_ = nullptr;
    int shown_ = 0;
};

#endif
