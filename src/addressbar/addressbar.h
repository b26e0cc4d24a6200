#ifndef ADDRESSBAR_H
#define ADDRESSBAR_H

#include <QElapsedTimer>
#include <QLineEdit>
#include <QStringList>

#include "addressbar/prefixindex.h"

#include <functional>

class QAbstractItemView;
class QCompleter;
class QStringListModel;

// The address line: a line edit with history completion, built for a finger on a touch screen.
class AddressBar : public QLineEdit {
    Q_OBJECT
public:
    explicit AddressBar(const QStringList& words, QWidget* parent = nullptr);

    QAbstractItemView* popup() const;
    void setCompleterFont(const QFont& font);

    // Milliseconds on a monotonic clock; tests replace it to tap at exact intervals.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

signals:
    void completerPopup();

public slots:
    void addWordToCompleter(const QString& word);
    // Forgets every completion word (the history was cleared).
    void clearCompleter();
    void resetCompleter();
    void setText(const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool blockedByExistingWord(const QString& word) const;

    QCompleter* completer_ = nullptr;
    // Case-folded completion words, so "does a word begin with this" never scans the list.
    PrefixIndex foldedWords_;
    QElapsedTimer clock_;
    Clock now_;
    qint64 lastRelease_ = 0;
};

#endif
