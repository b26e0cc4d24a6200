#ifndef DOWNLOADSTRIP_H
#define DOWNLOADSTRIP_H

#include <QGraphicsWidget>
#include <QList>

class Download;
class DownloadRow;
class QGraphicsScene;

// The downloads at the bottom of the screen, one finger-sized row each: the file's name, its
// progress and a Cancel button; when it ends, where it was saved (or what went wrong) and OK.
// It follows the scene's size, so it turns with the interface.
class DownloadStrip : public QGraphicsWidget {
    Q_OBJECT
public:
    explicit DownloadStrip(QGraphicsScene* scene, QGraphicsItem* parent = nullptr);

    void addDownload(Download* download);
    QList<DownloadRow*> rows() const { return rows_; }

    static constexpr qreal rowHeight = 72;
    // Room left free under the strip for the round handle.
    static constexpr qreal bottomMargin = 64;

private:
    void removeRow(DownloadRow* row);
    void relayout();

    QGraphicsScene* scene_;
    QList<DownloadRow*> rows_;
};

// One download's row; its button cancels a running download and dismisses an ended one.
class DownloadRow : public QGraphicsWidget {
    Q_OBJECT
public:
    DownloadRow(Download* download, QGraphicsItem* parent);

    Download* download() const { return download_; }
    // The status line as shown: progress, the saved path, or the error.
    QString statusText() const;
    // In the row's coordinates.
    QRectF buttonRect() const;
    QString buttonText() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void dismissed(DownloadRow* row);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    Download* download_;
    bool buttonPressed_ = false;
};

#endif
