#include "ticket_lines.h"

#include <type_traits>

std::string styleText(const EscPosStyle& style) {
    std::string out;
    auto add = [&out](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    if (style.align == EscPosAlign::center)
        add("center");
    if (style.align == EscPosAlign::right)
        add("right");
    if (style.bold)
        add("bold");
    if (style.reverse)
        add("reverse");
    if (style.width != 1 || style.height != 1)
        add(std::to_string(style.width) + "x" + std::to_string(style.height));
    return out;
}

std::vector<std::string> ticketLines(const EscPosTicket& ticket) {
    std::vector<std::string> lines;
    for (const EscPosOperation& operation : ticket.operations()) {
        std::visit(
            [&lines](const auto& op) {
                using Op = std::decay_t<decltype(op)>;
                if constexpr (std::is_same_v<Op, EscPosOp::Text>) {
                    const std::string style = styleText(op.style);
                    lines.push_back(op.text + (style.empty() ? "" : "  {" + style + "}"));
                } else if constexpr (std::is_same_v<Op, EscPosOp::Row>) {
                    std::string row = "[";
                    for (size_t i = 0; i < op.columns.size(); ++i) {
                        const std::string style = styleText(op.columns[i].style);
                        row += (i ? "|" : "") + op.columns[i].text + (style.empty() ? "" : "{" + style + "}");
                    }
                    lines.push_back(row + "]");
                } else if constexpr (std::is_same_v<Op, EscPosOp::Image>) {
                    std::string line = "<pic " + std::to_string(op.image.width()) + "x" +
                                       std::to_string(op.image.height()) +
                                       (op.align == EscPosAlign::center ? " center>" : ">");
                    lines.push_back(op.source.empty() ? line : line + " " + op.source);
                } else if constexpr (std::is_same_v<Op, EscPosOp::Rule>) {
                    lines.push_back("<rule>");
                } else if constexpr (std::is_same_v<Op, EscPosOp::Feed>) {
                    lines.push_back("<feed " + std::to_string(op.lines) + ">");
                } else if constexpr (std::is_same_v<Op, EscPosOp::Pulse>) {
                    lines.push_back("<pulse>");
                } else {
                    lines.push_back("<cut>");
                }
            },
            operation);
    }
    return lines;
}
