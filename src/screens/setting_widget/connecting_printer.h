#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <vector>

class ConnectingPrinterState;
class ImagePicker;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

// The admin section "Connect Printer": one card per saved printer with its
// flags, copies and sample print, the four print flags, the receipt footer
// image and the two ways of adding a printer. Thin over ConnectingPrinterState;
// every control carries its label (or setting key) as object name, a card's
// controls inside the card "printerCard<index>".
class ConnectingPrinter : public QWidget {
    Q_OBJECT
public:
    // Picker left empty: the file dialog.
    explicit ConnectingPrinter(ImagePicker* picker = nullptr, QWidget* parent = nullptr);

    ConnectingPrinterState* state() const { return m_state; }
    // The dialog shown, or nullptr.
    QDialog* openDialog() const { return m_dialog; }

    void _showAddPrinterDialog();
    void _showAddPrinterIpDialog();

private:
    struct Card {
        QFrame* frame = nullptr;
        QLabel* title = nullptr;
        QLabel* subtitle = nullptr;
        // Network records only: two of them are told apart by it.
        QLabel* address = nullptr;
        QCheckBox* kitchen = nullptr;
        QLineEdit* kitchenCopies = nullptr;
        QCheckBox* customer = nullptr;
        QLineEdit* customerCopies = nullptr;
        QCheckBox* active = nullptr;
    };

    QWidget* buildFlags();
    QWidget* buildFooter();
    QWidget* buildAddButtons();
    Card buildCard(int index);
    void redrawPrinters();
    void redrawCard(const Card& card, int index);
    void redrawFlags();
    void redrawFooter();

    ConnectingPrinterState* m_state;
    QVBoxLayout* m_printerList = nullptr;
    QLabel* m_noPrinters = nullptr;
    std::vector<Card> m_cards;
    std::vector<QCheckBox*> m_flagBoxes;
    QStackedWidget* m_footer = nullptr;
    QLabel* m_footerImage = nullptr;
    QPointer<QDialog> m_dialog;
};
