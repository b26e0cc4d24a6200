#ifndef BUTTONBAR_H
#define BUTTONBAR_H

#include <QGraphicsWidget>
#include <QList>

class QGraphicsScene;
class QTimeLine;
class UIButton;

// Strip of navigation buttons across the bottom fifth of the scene, shown and hidden as a whole.
class ButtonBar : public QGraphicsWidget {
    Q_OBJECT
public:
    explicit ButtonBar(QGraphicsItem* parent = nullptr);

    void addButton(UIButton* button);
    QList<UIButton*> buttons() const { return buttons_; }
    void setGeometryToScene(QGraphicsScene* scene);
    // Places every button (null) or just the given one in its slot.
    void updateLayout(UIButton* button = nullptr);
    void setButtonAcceptInput(bool accept);

    bool isShown() const { return shown_ == 1; }
    QTimeLine* timeLine() const { return timer_; }
    // The "AnimateButtons" setting, read afresh so a change applies at the next show or hide.
    static bool animationEnabled();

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

    QList<UIButton*> buttons_;
    QTimeLine* timer_ = nullptr;
    int shown_ = 0;
};

#endif
