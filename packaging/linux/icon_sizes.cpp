// Build step: the program icon scaled to the sizes of the hicolor icon theme.
// Usage: velumo-icon-sizes ICON.png OUTDIR NAME SIZE... writes OUTDIR/SxS/apps/NAME.png.

#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: velumo-icon-sizes ICON.png OUTDIR NAME SIZE...\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "velumo-icon-sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        const QString dir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QImage scaled = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (size <= 0 || !QDir().mkpath(dir) || !scaled.save(dir + "/" + QString::fromLocal8Bit(argv[3]) + ".png")) {
            std::fprintf(stderr, "velumo-icon-sizes: cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
