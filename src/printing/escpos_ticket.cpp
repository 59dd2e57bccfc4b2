/*
 * Each call appends one operation to the list in the order printed and returns the ticket itself,
 * so a layout can chain its calls; no printer bytes are made here.
 */
#include "printing/escpos_ticket.h"

#include <algorithm>
#include <stdexcept>

EscPosTicket& EscPosTicket::text(std::string text, EscPosStyle style) {
    m_operations.emplace_back(EscPosOp::Text{std::move(text), style});
    return *this;
}

EscPosTicket& EscPosTicket::row(std::vector<EscPosColumn> columns) {
    int total = 0;
    // Both checks run before the append, so a row that throws leaves the ticket unchanged. Widths
    // 6, 3 and 3 pass; 6 and 4 add up to 10 and throw, as does an empty list with its total of 0.
    for (const auto& column : columns) {
        if (column.width < 1 || column.width > 12)
            throw std::invalid_argument("Column width must be between 1 and 12");
        total += column.width;
    }
    if (total != 12)
        throw std::invalid_argument("Total columns width must be equal to 12");
    m_operations.emplace_back(EscPosOp::Row{std::move(columns)});
    return *this;
}

EscPosTicket& EscPosTicket::rule() {
    m_operations.emplace_back(EscPosOp::Rule{});
    return *this;
}

EscPosTicket& EscPosTicket::feed(int lines) {
    m_operations.emplace_back(EscPosOp::Feed{std::clamp(lines, 0, 255)});
    return *this;
}

EscPosTicket& EscPosTicket::image(QImage image, EscPosAlign align, std::string source) {
    m_operations.emplace_back(EscPosOp::Image{std::move(image), align, std::move(source)});
    return *this;
}

EscPosTicket& EscPosTicket::pulse() {
    m_operations.emplace_back(EscPosOp::Pulse{});
    return *this;
}

EscPosTicket& EscPosTicket::cut() {
    m_operations.emplace_back(EscPosOp::Cut{});
    return *this;
}
