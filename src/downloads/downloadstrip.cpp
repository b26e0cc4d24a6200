/*
 * Stacks one row per download along the bottom of the scene and keeps that stack sized to
 * sceneRect. Each row paints its download's name, its status, a progress bar and a button, and
 * turns a press and release on that button into a cancel or a dismissed signal. A row leaves in
 * one of two ways: dismissed reaches removeRow, which also cancels and deletes the download, or
 * the download's destroyed signal arrives. In both cases the row is taken out of rows_, hidden and
 * deleted later, and relayout recomputes the geometry. Rows are children of the strip, so their
 * rectangles are in the strip's coordinates.
 */
#include "downloads/downloadstrip.h"

#include "downloads/download.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLocale>
#include <QPainter>
#include <QTimer>

namespace {
constexpr qreal margin = 8;
constexpr qreal buttonWidth = 120;
// A saved file's notice goes by itself after a while; an error waits for OK.
constexpr int doneNoticeMs = 15000;

// Uses one decimal and powers of 1024, so 1536 bytes reads as "1.5 KB".
QString amount(qint64 bytes)
{
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}
} // namespace

DownloadStrip::DownloadStrip(QGraphicsScene* scene, QGraphicsItem* parent)
    : QGraphicsWidget(parent), scene_(scene)
{
    // Over the page and the bars, under menus and dialogs.
    setZValue(20);
    // Only the rows draw; the strip itself is a transparent container for them.
    setFlag(ItemHasNoContents);
    // Re-anchoring on every scene rect change keeps the strip at the bottom when the interface
    // turns.
    connect(scene_, &QGraphicsScene::sceneRectChanged, this, &DownloadStrip::relayout);
    relayout();
}

void DownloadStrip::addDownload(Download* download)
{
    auto* row = new DownloadRow(download, this);
    rows_.append(row);
    connect(row, &DownloadRow::dismissed, this, &DownloadStrip::removeRow);
    // The row is the context, so this handler goes when the row is deleted. A saved file dismisses
    // itself after doneNoticeMs, and the timer belongs to the row, so it cannot fire for a row
    // that is already gone. A failed download does neither and waits for OK.
    connect(download, &Download::finished, row, [row, download] {
        if (download->state() == Download::Done) {
            QTimer::singleShot(doneNoticeMs, row, [row] { emit row->dismissed(row); });
        } else if (download->state() == Download::Cancelled) {
            emit row->dismissed(row);
        }
    });
    // A download deleted elsewhere (its manager going) takes its row along.
    connect(download, &QObject::destroyed, row, [this, row] {
        // Taking the row out here makes any later dismissed for it stop at removeRow's guard.
        // Hiding it at once keeps paint from reading the download that is being destroyed.
        rows_.removeOne(row);
        row->hide();
        row->deleteLater();
        relayout();
    });
    relayout();
}

// The row's download goes with the row: it has ended, or is cancelled now.
void DownloadStrip::removeRow(DownloadRow* row)
{
    // A second dismissal of the same row, for example the notice timer after OK, ends here and
    // cancels or deletes nothing twice.
    if (!rows_.removeOne(row))
        return;
    Download* download = row->download();
    row->hide();
    row->deleteLater();
    if (download) {
        // Every connection from the download to the row goes first, so the finished signal that
        // cancel may send cannot dismiss the row again and the later deletion cannot run the
        // destroyed handler.
        download->disconnect(row);
        download->cancel();
        // Deleted later, not now, because removeRow can run inside the download's own finished
        // signal.
        download->deleteLater();
    }
    relayout();
}

void DownloadStrip::relayout()
{
    const QRectF scene = scene_->sceneRect();
    // Three rows, for example, give 216, so the strip's top is at scene.bottom() - 64 - 216, and
    // row i starts at i * 72.
    const qreal height = rows_.size() * rowHeight;
    setGeometry(
        QRectF(scene.left(), scene.bottom() - bottomMargin - height, scene.width(), height));
    for (int i = 0; i < rows_.size(); ++i)
        rows_[i]->setGeometry(QRectF(0, i * rowHeight, scene.width(), rowHeight));
    // An empty strip is hidden so that its zero-height rectangle takes no input.
    setVisible(!rows_.isEmpty());
}

DownloadRow::DownloadRow(Download* download, QGraphicsItem* parent)
    : QGraphicsWidget(parent), download_(download)
{
    // Nothing is cached; every repaint reads the download again.
    connect(download, &Download::progress, this, [this] { update(); });
    connect(download, &Download::finished, this, [this] { update(); });
}

QString DownloadRow::statusText() const
{
    switch (download_->state()) {
    case Download::Done:
        return tr("Saved to %1").arg(QDir::toNativeSeparators(download_->path()));
    case Download::Failed:
        return download_->errorMessage();
    case Download::Cancelled:
        return tr("Cancelled");
    default:
        break;
    }
    // Integer percent: 1536 of 4096 bytes gives 153600 / 4096 = 37. An unknown total (0 or less)
    // shows only the amount received.
    const qint64 total = download_->total();
    if (total > 0)
        return tr("%1 of %2 (%3 %)")
            .arg(amount(download_->received()), amount(total))
            .arg(download_->received() * 100 / total);
    return amount(download_->received());
}

QString DownloadRow::buttonText() const
{
    const Download::State state = download_->state();
    // mouseReleaseEvent applies the same state test, so the label always matches what the button
    // does.
    return state == Download::Waiting || state == Download::Running ? tr("Cancel") : tr("OK");
}

QRectF DownloadRow::buttonRect() const
{
    // Uses the same inset box that paint draws. With a row height of 72 the box is 64 high, and
    // the button is 48 high at y = 12, 120 wide, one margin in from the box's right edge.
    const QRectF r = rect().adjusted(margin, margin / 2, -margin, -margin / 2);
    return QRectF(r.right() - buttonWidth - margin, r.top() + margin, buttonWidth,
                  r.height() - 2 * margin);
}

void DownloadRow::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect().adjusted(margin, margin / 2, -margin, -margin / 2);
    const bool failed = download_->state() == Download::Failed;
    painter->setPen(Qt::NoPen);
    painter->setBrush(failed ? QColor(120, 30, 30, 235) : QColor(25, 45, 70, 235));
    painter->drawRoundedRect(box, 10, 10);

    const QRectF button = buttonRect();
    // The text runs from two margins inside the box to one margin before the button. The upper
    // half holds the file name, elided in the middle so its end stays visible, and the lower half
    // holds the status.
    const QRectF text(box.left() + 2 * margin, box.top() + margin / 2,
                      button.left() - box.left() - 3 * margin, box.height() - margin);
    QFont font = painter->font();
    font.setPixelSize(20);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::white);
    const QFontMetricsF bold(font);
    painter->drawText(QRectF(text.left(), text.top(), text.width(), text.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      bold.elidedText(download_->fileName(), Qt::ElideMiddle, text.width()));

    font.setBold(false);
    font.setPixelSize(17);
    painter->setFont(font);
    const QRectF lower(text.left(), text.center().y(), text.width(), text.height() / 2);
    const qint64 total = download_->total();
    // The bar appears only while the total is known. It spans 40% of the lower line, and half of
    // the bytes received fills half of it.
    if (download_->state() == Download::Running && total > 0) {
        // The bar fills the left part of the lower line, the figures the rest.
        const QRectF bar(lower.left(), lower.center().y() - 5, lower.width() * 0.4, 10);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 255, 60));
        painter->drawRoundedRect(bar, 5, 5);
        painter->setBrush(QColor(80, 180, 255));
        painter->drawRoundedRect(
            QRectF(bar.topLeft(),
                   QSizeF(bar.width() * download_->received() / total, bar.height())),
            5, 5);
        painter->setPen(Qt::white);
        const QRectF figures = lower.adjusted(bar.width() + margin, 0, 0, 0);
        painter->drawText(
            figures, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(font).elidedText(statusText(), Qt::ElideRight, figures.width()));
    } else {
        painter->drawText(
            lower, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(font).elidedText(statusText(), Qt::ElideMiddle, lower.width()));
    }

    painter->setPen(QColor(255, 255, 255, 200));
    painter->setBrush(buttonPressed_ ? QColor(80, 180, 255) : QColor(255, 255, 255, 40));
    painter->drawRoundedRect(button, 8, 8);
    font.setPixelSize(20);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(button, Qt::AlignCenter, buttonText());
}

void DownloadRow::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The whole row takes the press, so a tap on it never reaches the page underneath.
    event->accept();
    // Only a left press inside the button arms it. The release must land inside it too, so
    // dragging off the button abandons the click.
    buttonPressed_ = event->button() == Qt::LeftButton && buttonRect().contains(event->pos());
    update();
}

void DownloadRow::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    const bool clicked = buttonPressed_ && buttonRect().contains(event->pos());
    buttonPressed_ = false;
    update();
    if (!clicked)
        return;
    // A cancelled download then dismisses its row through the finished handler in addDownload; an
    // ended one is dismissed directly.
    if (download_->state() == Download::Waiting || download_->state() == Download::Running)
        download_->cancel();
    else
        emit dismissed(this);
}
