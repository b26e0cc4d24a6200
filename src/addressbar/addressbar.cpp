#include "addressbar/addressbar.h"

#include "addressbar/typedtext.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringListModel>

// Off unless asked for (QT_LOGGING_RULES="lumora.addressbar.debug=true"): start-up offers every
// address of the history, and a line per word would copy the user's history to the log.
Q_LOGGING_CATEGORY(lcAddress, "lumora.addressbar", QtInfoMsg)

namespace {
// A second tap within this time selects the whole address.
const qint64 doubleTapMs = 500;
const Qt::InputMethodHints keyboardHints
    = Qt::ImhNoAutoUppercase | Qt::ImhPreferLowercase | Qt::ImhNoPredictiveText;
} // namespace

AddressBar::AddressBar(const QStringList& givenWords, QWidget* parent) : QLineEdit(parent)
{
    clock_.start();
    now_ = [this] { return clock_.elapsed(); };

    completer_ = new QCompleter(this);
    QStringList words = givenWords;
    for (QString& word : words)
        word = TypedText::withoutLoneSurrogates(word);
    auto* model = new QStringListModel(words, completer_);
    completer_->setModel(model);
    completer_->setObjectName(QStringLiteral("completer"));
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    setCompleter(completer_);
    for (const QString& word : words)
        foldedWords_.insert(word.toCaseFolded());

    // The popup becomes a child of the line so it can be embedded in the scene with it.
    QAbstractItemView* list = completer_->popup();
    list->setStyleSheet(
        QStringLiteral("QListView {selection-color: blue}QListView::item:selected {color: blue}"));
    list->setParent(this);
    // Addresses share their beginnings and differ at the end: a narrow list (portrait) keeps both.
    list->setTextElideMode(Qt::ElideMiddle);

    // A tap right after construction already counts as a second tap.
    lastRelease_ = now_();

    connect(completer_, QOverload<const QString&>::of(&QCompleter::highlighted), this,
            &AddressBar::setText);

    setFrame(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    list->setInputMethodHints(keyboardHints);
    setInputMethodHints(keyboardHints);
}

QAbstractItemView* AddressBar::popup() const
{
    return completer_->popup();
}

void AddressBar::setCompleterFont(const QFont& font)
{
    completer_->popup()->setFont(font);
}

void AddressBar::setClock(Clock clock)
{
    now_ = std::move(clock);
    lastRelease_ = now_();
}

bool AddressBar::blockedByExistingWord(const QString& word) const
{
    return foldedWords_.hasWordStartingWith(word.toCaseFolded());
}

void AddressBar::clearCompleter()
{
    if (auto* model = qobject_cast<QStringListModel*>(completer_->model()))
        model->setStringList(QStringList());
    foldedWords_.clear();
}

void AddressBar::addWordToCompleter(const QString& givenWord)
{
    const QString word = TypedText::withoutLoneSurrogates(givenWord);
    qCDebug(lcAddress).nospace() << "AddressBar::addWordToCompleter(" << word << ");";
    auto* model = qobject_cast<QStringListModel*>(completer_->model());
    if (!model)
        return;
    if (blockedByExistingWord(word))
        return;
    const int row = model->rowCount();
    if (!model->insertRows(row, 1)) {
        qCDebug(lcAddress) << "Error!";
        return;
    }
    const QModelIndex index = model->index(row, completer_->completionColumn());
    if (index.isValid()) {
        model->setData(index, word, Qt::EditRole);
        foldedWords_.insert(word.toCaseFolded());
    }
}

void AddressBar::resetCompleter()
{
    // The completer deletes the old model itself when it was the model's parent.
    QPointer<QAbstractItemModel> old = completer_->model();
    completer_->setModel(new QStringListModel(completer_));
    if (old && old->parent() == completer_)
        delete old.data();
    foldedWords_.clear();
}

void AddressBar::setText(const QString& text)
{
    qCDebug(lcAddress) << "AddressBar::setText(const QString text)";
    QLineEdit::setText(text == QLatin1String("about:blank") ? QString() : text);
}

void AddressBar::mouseReleaseEvent(QMouseEvent* event)
{
    qCDebug(lcAddress) << "AddressBar::mouseReleaseEvent";
    const qint64 now = now_();
    // Only a release that was passed on counts as the first tap of a pair.
    if (now - lastRelease_ < doubleTapMs) {
        selectAll();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    lastRelease_ = now;
}

void AddressBar::keyPressEvent(QKeyEvent* event)
{
    qCDebug(lcAddress) << "AddressBar::keyPressEvent";
    switch (event->key()) {
    case Qt::Key_Up:
        break;
    case Qt::Key_Down:
        qCDebug(lcAddress) << "completionCount(): " << completer_->completionCount();
        if (completer_->completionCount() != 0)
            emit completerPopup();
        break;
    default:
        setFocus(Qt::OtherFocusReason);
        break;
    }
    QLineEdit::keyPressEvent(event);
    // The line goes once per Return. Left unaccepted, a Return typed in the completion list
    // would come back to the line through the list's parents and go twice more.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

void AddressBar::hideEvent(QHideEvent* event)
{
    if (completer_->popup()->isVisible())
        completer_->popup()->hide();
    QWidget::hideEvent(event);
}
