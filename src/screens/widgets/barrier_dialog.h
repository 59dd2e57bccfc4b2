#pragma once

#include <QDialog>

class QFrame;

// A dialog drawn as a white rounded panel over a dimmed copy of its window.
// A press on the dimmed part outside the panel closes it without a result
// (when dismissible), like Esc.
class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    // widthFraction: the panel's share of the window's width (0: as wide as
    // its content).
    explicit BarrierDialog(QWidget* parent, double widthFraction = 0, bool dismissible = true);

    // The panel the content goes in.
    QFrame* panel() const { return m_panel; }

signals:
    // A press outside the panel, just before the dialog is rejected.
    void barrierTapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void cover();

    QFrame* m_panel = nullptr;
    double m_widthFraction;
    bool m_dismissible;
};
