#pragma once

#include <QByteArray>

#include <string_view>

// The printer's character set is Latin-1. Typographic marks that have a plain
// twin are printed as the twin; anything else Latin-1 cannot hold prints as
// "?" so a name in another script never stops a ticket. Control characters
// other than the line feed also become "?": they would otherwise reach the
// printer as commands (a cut or a drawer pulse hidden in a product name).
namespace Latin1Text {

QByteArray encode(std::string_view utf8);
// Whether every character prints as itself or its plain twin (nothing
// becomes "?"): a name that does not has to be drawn instead.
bool fits(std::string_view utf8);

} // namespace Latin1Text
