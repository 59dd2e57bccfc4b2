// Prints ESC/POS bytes (a captured job or a network capture) as readable
// lines: escpos-dump FILE [58]
#include "escpos_decoder.h"

#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [58]\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const PaperSize paper = argc > 2 && std::strcmp(argv[2], "58") == 0 ? PaperSize::mm58 : PaperSize::mm80;
    const std::string text = EscPosDecoder(paper).text(file.readAll());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
