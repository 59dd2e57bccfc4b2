#pragma once

#include "printing/escpos_ticket.h"
#include "printing/saved_printer.h"
#include "shell/screen_outcome.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The printer set-up section's state: the saved printers (the only writer of
// `saved_printers`), the installed printers a scan found, the four print flags
// and the receipt footer image. Every change is written to the settings at
// once: the whole printer list, all four flags, or the footer image.
class ConnectingPrinterState : public QObject {
    Q_OBJECT
public:
    // Asks the user for one image file: its path, or nothing when cancelled.
    // Throws when the picking itself fails.
    using ImagePick = std::function<QCoro::Task<std::optional<std::string>>()>;

    struct Collaborators {
        ImagePick pickImage; // none: picking fails with a message
    };

    // The four print flags' setting keys, in screen order.
    static const std::vector<std::string>& printFlagKeys();

    explicit ConnectingPrinterState(QObject* parent = nullptr);
    explicit ConnectingPrinterState(Collaborators with, QObject* parent = nullptr);

    // Starts the four loads without waiting: saved printers, print flags,
    // the scan of installed printers, footer image.
    void open();

    const std::vector<SavedPrinter>& savedPrinters() const { return m_printers; }
    // The devices the scan found, as the records adding one would write.
    const std::vector<SavedPrinter>& installedPrinters() const { return m_installed; }
    const std::optional<std::string>& selectedPrinterName() const { return m_selectedName; }
    // Base64 of the footer image file; nothing while none is set.
    const std::optional<std::string>& footerImage() const { return m_footerImage; }
    bool printFlag(const std::string& key) const;

    void _loadSavedPrinters();
    void _loadSavedSettings();
    // Runs once per opening of the section; there is no refresh.
    QCoro::Task<void> _scanPrinters();
    void _loadGreetingImage();

    // Sets one of the four flags and writes all four.
    void setPrintFlag(const std::string& key, bool on);
    void _saveSettings();

    // A cancelled choice changes nothing; a failure is the outcome's message.
    QCoro::Task<ScreenOutcome> _pickGreetingImage();
    void _removeGreetingImage();

    // The "Add Printer" dialog's choice; kept for the next opening.
    void selectPrinter(const std::string& name);
    // Appends the selected installed printer (a device named "Unknown" when
    // the scan did not find that name). False, and nothing added, while no
    // name is selected.
    bool _addPrinter();
    // Appends a network record: the address as typed, the port text read as a
    // whole number (9100 when it is not one).
    void _addPrinterViaIP(const std::string& address, const std::string& portText);
    void _deletePrinter(int index);
    void _savePrinters();

    // A record's flags and copies fields; each change is saved at once. The
    // copies text goes to the record unchanged.
    void setKitchen(int index, bool on);
    void setCustomer(int index, bool on);
    void setActive(int index, bool on);
    void setKitchenCopies(int index, const std::string& text);
    void setCustomerCopies(int index, const std::string& text);

    // Prints the record's sample tickets: its kitchen copies when Kitchen is
    // ticked, then its customer copies when Customer is. The print runs on
    // after the section is gone; two may run at once.
    QCoro::Task<ScreenOutcome> _printSample(int index);
    static QCoro::Task<ScreenOutcome> printSampleOn(SavedPrinter printer);
    // The 58 mm sample ticket of a kind ("Kitchen", anything else Customer),
    // dated now.
    static EscPosTicket _generatePrintData(const std::string& kind);
    // Sends one ticket to the record's printer; throws "Printer error: ..."
    // when it was not printed.
    static QCoro::Task<void> _sendToPrinter(SavedPrinter printer, QByteArray bytes);

signals:
    void savedPrintersChanged();
    void installedPrintersChanged();
    void printFlagsChanged();
    void footerImageChanged();

private:
    bool has(int index) const { return index >= 0 && index < static_cast<int>(m_printers.size()); }
    void printersChanged();

    Collaborators m_with;
    std::vector<SavedPrinter> m_printers;
    std::vector<SavedPrinter> m_installed;
    std::optional<std::string> m_selectedName;
    std::optional<std::string> m_footerImage;
    std::vector<bool> m_flags = std::vector<bool>(4, false);
};
