#pragma once

#include <QByteArray>

// Byte sequences that more than one ticket or sender shares.
namespace EscPosCommands {

// ESC @: resets the printer; sent once a network connection is open.
inline const QByteArray initialize() {
    return QByteArray("\x1b\x40", 2);
}
// FS .: leaves the double-byte character mode before text or a picture.
inline const QByteArray kanjiCancel() {
    return QByteArray("\x1c\x2e", 2);
}
// ESC p 0 25 250: pin 2, 50 ms on, 500 ms off.
inline const QByteArray drawerPulse() {
    return QByteArray("\x1b\x70\x00\x19\xfa", 5);
}
// Five line feeds, then GS V 48 (full cut).
inline const QByteArray cut() {
    return QByteArray("\n\n\n\n\n\x1d\x56\x30", 8);
}

} // namespace EscPosCommands
