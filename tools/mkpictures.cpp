/*
 * Draws six small pictures with QPainter on transparent images and writes them into a folder: two
 * 16-pixel button pictures as 32-bit BMPs with alpha, and four 32-pixel symbols as ICO files.
 * writeAlphaBmp builds the BMP bytes itself, while the icons go through QImageWriter, which needs
 * an ico plugin to be available.
 */
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cstdio>

// Draws the message-box pictures (two button pictures and the four box symbols) into a folder.
// Run by hand: build the target mkpictures, then `mkpictures BMP`; the files are committed.
namespace {

QImage blank(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Appends a value in little-endian byte order, as BMP fields are stored on any host.
template <typename T>
void put(QByteArray &out, T v)
{
    T le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

// A 32-bit bitmap with an alpha mask (BITMAPV4HEADER, BI_BITFIELDS): Qt's own writer drops alpha.
bool writeAlphaBmp(const QImage &src, const QString &path)
{
    // Format_ARGB32 holds each pixel as 0xAARRGGBB, so written little-endian its bytes are blue,
    // green, red, alpha, matching the masks below.
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    const quint32 pixelBytes = quint32(w) * quint32(h) * 4;
    // 14 bytes of file header plus the 108-byte V4 info header; the pixels start right after them.
    const quint32 headerBytes = 14 + 108;
    QByteArray out;
    out.append("BM", 2);
    put<quint32>(out, headerBytes + pixelBytes);
    put<quint32>(out, 0);
    put<quint32>(out, headerBytes);
    put<quint32>(out, 108);
    put<qint32>(out, w);
    put<qint32>(out, h);
    put<quint16>(out, 1);
    put<quint16>(out, 32);
    // Compression 3 is BI_BITFIELDS, which makes readers use the four masks that follow, alpha
    // included.
    put<quint32>(out, 3);
    put<quint32>(out, pixelBytes);
    put<qint32>(out, 3780);
    put<qint32>(out, 3780);
    put<quint32>(out, 0);
    put<quint32>(out, 0);
    put<quint32>(out, 0x00FF0000);
    put<quint32>(out, 0x0000FF00);
    put<quint32>(out, 0x000000FF);
    put<quint32>(out, 0xFF000000);
    put<quint32>(out, 0x73524742); // LCS_sRGB
    // Zeroes the colour-space endpoints (36 bytes) and the gamma values (12 bytes) that close the
    // V4 header.
    out.append(QByteArray(36 + 12, '\0'));
    // A positive height means rows are stored bottom-up, so the last scan line is written first.
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const quint32 *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            put<quint32>(out, line[x]);
    }
    QFile f(path);
    // Fails if the file cannot be opened or if fewer bytes are written than built.
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

QImage checkMark()
{
    QImage img = blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    p.setPen(QPen(QColor(0x1b, 0x7a, 0x2e), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return img;
}

QImage exitDoor()
{
    QImage img = blank(16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1e), 1));
    p.setBrush(QColor(0xa8, 0x6b, 0x32));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    p.setBrush(QColor(0xf2, 0xd0, 0x6b));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(7.8, 8.5), 0.9, 0.9);
    p.setPen(QPen(QColor(0xb0, 0x1e, 0x1e), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(9.5, 8), QPointF(14.5, 8));
    QPainterPath head;
    head.moveTo(12, 5.5);
    head.lineTo(14.5, 8);
    head.lineTo(12, 10.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
    return img;
}

void drawGlyph(QPainter &p, const QRectF &area, const QString &glyph, const QColor &colour, int pixelSize)
{
    // Bold text at a fixed pixel size, so the glyph size does not depend on screen resolution.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(area, Qt::AlignCenter, glyph);
}

QImage roundSymbol(const QColor &top, const QColor &bottom, const QString &glyph)
{
    QImage img = blank(32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A vertical gradient from top colour to bottom colour inside a circle, outlined in a darker
    // shade of the bottom colour. The glyph area is one pixel shorter than the image, which lifts
    // the text slightly.
    QLinearGradient g(0, 1, 0, 31);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    drawGlyph(p, QRectF(0, 0, 32, 31), glyph, Qt::white, 21);
    return img;
}

QImage critical()
{
    // Uses the round symbol with an empty glyph as its background, then strokes a white cross over
    // it.
    QImage img = roundSymbol(QColor(0xe8, 0x4a, 0x3c), QColor(0xb3, 0x1b, 0x12), QString());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
    p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
    return img;
}

QImage exclamation()
{
    QImage img = blank(32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tri;
    tri.moveTo(16, 2);
    tri.lineTo(30.5, 29);
    tri.lineTo(1.5, 29);
    tri.closeSubpath();
    QLinearGradient g(0, 2, 0, 29);
    g.setColorAt(0, QColor(0xff, 0xe0, 0x4d));
    g.setColorAt(1, QColor(0xf2, 0xb7, 0x05));
    p.setPen(QPen(QColor(0x9a, 0x70, 0x00), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    QPainterPath bar;
    bar.moveTo(14.2, 10);
    bar.lineTo(17.8, 10);
    bar.lineTo(17, 21);
    bar.lineTo(15, 21);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(16, 24.6), 1.8, 1.8);
    return img;
}

bool save(const QImage &img, const QString &path, const char *format)
{
    QImageWriter w(path, format);
    // canWrite is false when no writer exists for the format, so both cases print the writer's
    // error.
    if (!w.canWrite() || !w.write(img)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(w.errorString()));
        return false;
    }
    return true;
}

}

int main(int argc, char *argv[])
{
    // The offscreen platform lets the tool run without a display; the QGuiApplication is needed
    // because the symbols draw text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("BMP");
    QDir().mkpath(dir);
    const QColor blueTop(0x4a, 0x90, 0xe2), blueBottom(0x1c, 0x5a, 0xb0);
    bool ok = writeAlphaBmp(checkMark(), dir + "/OK.bmp");
    // Each writer is called before && ok, so every file is still attempted after one fails, and
    // the exit code reports whether any failed.
    ok = writeAlphaBmp(exitDoor(), dir + "/Iesire.bmp") && ok;
    ok = save(critical(), dir + "/W95MBX01.ico", "ico") && ok;
    ok = save(roundSymbol(blueTop, blueBottom, QStringLiteral("?")), dir + "/W95MBX02.ico", "ico") && ok;
    ok = save(exclamation(), dir + "/W95MBX03.ico", "ico") && ok;
    ok = save(roundSymbol(blueTop, blueBottom, QStringLiteral("i")), dir + "/W95MBX04.ico", "ico") && ok;
    return ok ? 0 : 1;
}
