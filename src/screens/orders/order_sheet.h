#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QGraphicsBlurEffect;

// The bottom sheet the order screens show one sale in: 700 pixels high over
// the window's width, white with rounded top corners, over a blurred,
// half-transparent black backdrop; an optional row of buttons under the
// content. A click on the backdrop or Esc closes it.
class OrderSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int height = 700;
    static constexpr int blurRadius = 10;

    // host: a widget of the window it covers (its top-level is blurred).
    OrderSheet(QWidget* content, QWidget* buttonRow, QWidget* host);
    ~OrderSheet() override;

    // Opens a sheet that deletes itself once closed.
    static OrderSheet* open(QWidget* host, QWidget* content, QWidget* buttonRow = nullptr);

    QWidget* panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void unblur();

    QWidget* m_panel;
    // The covered window as it looked when the sheet opened: painted under
    // the tint, so the backdrop never depends on the window system drawing
    // a see-through window (without a compositor that shows black).
    QPixmap m_backdrop;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_blurred;
};
