#pragma once

#include "printing/escpos_ticket.h"

#include <string>
#include <vector>

// A ticket's operations as readable lines, for tables of layout cases:
//   text      "Invoice No  {center bold}"   (styles in braces unless plain)
//   row       "[Burger|2{center}]"           (cells joined by "|")
//   picture   "<pic 600x30> Total Items: 2"  (a drawn line keeps its text)
//   others    "<rule>", "<feed 2>", "<pulse>", "<cut>"
std::vector<std::string> ticketLines(const EscPosTicket& ticket);
std::string styleText(const EscPosStyle& style);
