#ifndef UPPERBAR_H
#define UPPERBAR_H

#include <QGraphicsWidget>
#include <QStringList>
#include <QUrl>

class AddressBar;
class QGraphicsLinearLayout;
class QGraphicsProxyWidget;
class QGraphicsScene;
class ThumbNail;
class ThumbNailPanel;
class UIButton;
class WebView;

// The strip at the top of the scene: new-tab button, address line, go/stop/reload button with
// load progress, and below them the tab thumbnails.
class UpperBar : public QGraphicsWidget {
    Q_OBJECT
public:
    enum ButtonState { GoButton = 0, ReloadButton = 1, StopButton = 2 };

    // words: the first completions; portrait: how the tabs are laid out until the first turn
    // (the window connects its turns to the thumbnail panel).
    UpperBar(const QStringList& words, QGraphicsItem* parent, QGraphicsScene* scene,
             bool portrait = false);
    ~UpperBar() override;

    // The typed address, or the help address for an empty line.
    QString text() const;
    void setButtonState(int state);
    void addTab(WebView* view);
    void removeTab(WebView* view);
    void setGeometryToScene();

    AddressBar* addressBar() const { return addressBar_; }
    QGraphicsProxyWidget* addressProxy() const { return addressProxy_; }
    QGraphicsProxyWidget* popupProxy() const { return popupProxy_; }
    ThumbNailPanel* thumbNailPanel() const { return thumbNailPanel_; }
    UIButton* newTabButton() const { return newTabButton_; }
    UIButton* stopButton() const { return stopButton_; }
    UIButton* goButton() const { return goButton_; }
    UIButton* reloadButton() const { return reloadButton_; }
    // The path of the progress image last set on the stop button.
    QString stopImage() const { return stopImage_; }
    // True from the user's first key in the line until go, a hidden bar or another tab: the
    // page's address and the end of its load leave the line and the bar alone meanwhile.
    bool isEditing() const { return editing_; }
    void endEditing() { editing_ = false; }

signals:
    void hideDone();
    void resetNeeded();
    void textChanged(const QString& text);
    void goSelected();
    void newTabClicked();
    void reloadSelected();
    void stopSelected();

public slots:
    bool addressBarHidden() const;
    void addWordToCompleter(const QString& text);
    void clearCompleter();
    void showGoButton();
    void showReloadButton();
    void showStopButton();
    void loadProgress(int progress);
    void selectAll();
    void setFocus();
    void showAddressBar();
    void hideAddressBar();
    void resetSlot();
    void ChangesInText(const QString& text);
    void ChangesInURL(const QUrl& url);
    void hideThumbnailPanel();
    void showThumbNailPanel();
    void emitGo();
    void emitReload();
    void emitStop();

private slots:
    void emitNewTab();
    void userEdited();
    void completerFocus();
    void popupVisibleChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the completion list under the line, in the scene.
    void placePopup();
    void showOnly(UIButton* button, const char* log);
    void setStopImage(const QString& path);

    UIButton* newTabButton_ = nullptr;
    UIButton* stopButton_ = nullptr;
    UIButton* goButton_ = nullptr;
    UIButton* reloadButton_ = nullptr;
    QGraphicsLinearLayout* layout_ = nullptr;
    QGraphicsScene* scene_ = nullptr;
    AddressBar* addressBar_ = nullptr;
    QGraphicsProxyWidget* addressProxy_ = nullptr;
    QGraphicsProxyWidget* popupProxy_ = nullptr;
    ThumbNailPanel* thumbNailPanel_ = nullptr;
    QString stopImage_;
    bool editing_ = false;
    bool placingPopup_ = false;
};

#endif
