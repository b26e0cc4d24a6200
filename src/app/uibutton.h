#ifndef UIBUTTON_H
#define UIBUTTON_H

#include <QGraphicsWidget>
#include <QPixmap>
#include <QTransform>

class ButtonImage;

// Push button drawn in the scene: one of three images, grows while pressed, clicks on release.
class UIButton : public QGraphicsWidget {
    Q_OBJECT
public:
    explicit UIButton(QGraphicsItem* parent = nullptr);
    UIButton(const QString& normal, const QString& dimmed, const QString& toggled,
             QGraphicsItem* parent = nullptr);

    // Paths of PNG images; an empty path means no image.
    void setPixmaps(const QString& normal, const QString& dimmed, const QString& toggled);
    virtual void setPixmap(const QPixmap& pixmap);
    QPixmap pixmap() const;

    // The button's own enabled state: a disabled button still shows (dimmed) and still clicks.
    bool isEnabled() const { return enabled_; }
    void setAcceptInput(bool accept) { acceptInput_ = accept; }
    bool acceptsInput() const { return acceptInput_; }
    bool isToggled() const { return toggled_; }
    bool isPressed() const { return pressed_; }

    // Clicks as if tapped.
    void click();

signals:
    void mouseDown();
    void clicked();
    void pixmapChanged(UIButton* button);

public slots:
    void setEnabled(bool enabled);
    void toggleVisibility();
    void visibilityOn();
    void visibilityOff();

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

    QGraphicsItem* imageItem() const;

private:
    // An image file, by path and size; decoded only when first drawn.
    struct Image {
        QString file;
        QSize size;
        bool isNull() const { return file.isEmpty(); }
        static Image fromFile(const QString& path);
    };

    void init();
    void showImage(const Image& image);
    void imageChanged();

    Image normal_;
    Image dimmed_;
    Image toggledPixmap_;
    bool acceptInput_ = true;
    // The press came while input was refused: its release clicks nothing.
    bool swallowedPress_ = false;
    bool enabled_ = true;
    bool toggled_ = false;
    bool pressed_ = false;
    QTransform rest_;
    ButtonImage* image_ = nullptr;
};

#endif
