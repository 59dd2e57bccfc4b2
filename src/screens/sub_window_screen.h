#pragma once

#include <QWidget>

class SubWindowLeftScreen;
class SubWindowRight;

// The customer-display window's screen: the slideshow and the invoice pane
// side by side, equally wide.
class SubWindowScreen : public QWidget {
    Q_OBJECT
public:
    // `windowId` is the window whose "payData" calls the invoice pane takes.
    explicit SubWindowScreen(int windowId = 0, QWidget* parent = nullptr);

    SubWindowRight* slideshow() const { return m_slideshow; }
    SubWindowLeftScreen* invoice() const { return m_invoice; }

private:
    SubWindowRight* m_slideshow;
    SubWindowLeftScreen* m_invoice;
};
