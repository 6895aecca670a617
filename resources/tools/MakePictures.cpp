// Draws the program's pictures into the folder given as the argument: the month arrows, the
// month grid's background, the splash picture and the icon, each at its size and at twice it
// ("name@2x.png", which Qt takes on screens scaled by more than 1). Run by hand when a picture
// changes; the PNG files it writes are kept in resources/pictures.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor ArrowGreen(46, 157, 58);
const QColor ArrowEdge(22, 96, 30);

// Drawn in device-independent pixels at `scale` device pixels each.
QImage NewImage(int width, int height, int scale, QImage::Format format)
{
    // QImage leaves its memory uninitialised, so the caller has to cover every pixel. The ratio
    // makes a painter on the image count in unscaled units: the arrow at scale 2 is 80 x 32 pixels
    // but is still drawn as 40 x 16, so one set of coordinates serves both scales.
    QImage image(width * scale, height * scale, format);
    image.setDevicePixelRatio(scale);
    return image;
}

QImage ClearImage(int width, int height, int scale)
{
    QImage image = NewImage(width, height, scale, QImage::Format_ARGB32_Premultiplied);
    // What the drawing does not cover has to come out transparent, not as leftover memory.
    image.fill(Qt::transparent);
    return image;
}

// A green arrow pointing left; the right-pointing one is its mirror image.
QImage LeftArrow(int scale)
{
    QImage image = ClearImage(40, 16, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The outline mirrors itself about y = 8 and keeps 1 unit from the edges it comes near at the
    // tip, top and bottom, which leaves room for the outer half of the 1-unit stroke.
    path.moveTo(1, 8);
    path.lineTo(14, 1);
    path.lineTo(14, 5);
    path.lineTo(38, 5);
    path.lineTo(38, 11);
    path.lineTo(14, 11);
    path.lineTo(14, 15);
    path.closeSubpath();
    QLinearGradient fill(0, 0, 0, 16);
    fill.setColorAt(0, ArrowGreen.lighter(140));
    fill.setColorAt(1, ArrowGreen);
    p.setPen(QPen(ArrowEdge, 1));
    p.setBrush(fill);
    p.drawPath(path);
    return image;
}

// Fills the image with a gradient from `from` at its top left towards `to` along `direction`.
void FillGradient(QImage& image, QPointF direction, const QColor& from, const QColor& to)
{
    // This painter ends with the function. An image takes one painter at a time, so the caller
    // opens its own only after this call.
    QPainter p(&image);
    // Only the distance along `direction` changes the colour. (0, 585) gives level bands; (400,
    // 288) on the splash reaches `to` exactly in the bottom right corner.
    QLinearGradient g(QPointF(0, 0), direction);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(QRectF(QPointF(), image.deviceIndependentSize()), g);
}

QImage Background(int scale)
{
    QImage image = NewImage(729, 585, scale, QImage::Format_RGB32);
    FillGradient(image, QPointF(0, 585), QColor(232, 238, 246), QColor(196, 211, 228));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // Each line climbs at 45 degrees from the bottom edge to the top. Starting at -585 covers the
    // left side too: that first line just touches the top left corner, and the last one starts at
    // x = 711. What falls outside the image is clipped.
    for (int x = -585; x < 729; x += 18)
        p.drawLine(x, 585, x + 585, 0);
    return image;
}

// All measures are fractions of `r`, so the splash and the icon share this drawing. Later steps
// paint over earlier ones, with the tick on top, and the painter is left with the tick's pen and
// no brush.
void DrawCalendarPage(QPainter& p, const QRectF& r)
{
    // For the icon, 104 high, the band is 27.04 and the four rows below it are 19.24 each.
    const qreal band = r.height() * 0.26;
    p.setPen(QPen(QColor(60, 60, 70), r.width() / 40));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, r.width() / 12, r.width() / 12);
    QPainterPath top;
    top.addRoundedRect(QRectF(r.left(), r.top(), r.width(), band), r.width() / 12, r.width() / 12);
    p.fillPath(top, QColor(200, 48, 48));
    p.setPen(QPen(QColor(200, 205, 215), r.width() / 60));
    for (int row = 1; row < 4; ++row) {
        const qreal y = r.top() + band + (r.height() - band) * row / 4;
        p.drawLine(
            QPointF(r.left() + r.width() * 0.08, y), QPointF(r.right() - r.width() * 0.08, y));
    }
    QPainterPath tick;
    tick.moveTo(r.left() + r.width() * 0.25, r.top() + r.height() * 0.62);
    tick.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.80);
    tick.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.42);
    p.setPen(QPen(ArrowGreen, r.width() / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The page's white brush is still set; with it, drawPath would close the tick and fill it as a
    // white triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

QImage Splash(int scale)
{
    QImage image = NewImage(400, 288, scale, QImage::Format_RGB32);
    FillGradient(image, QPointF(400, 288), QColor(30, 78, 110), QColor(18, 40, 62));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawCalendarPage(p, QRectF(40, 70, 110, 120));
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"));
    // A pixel size counts in the painter's units, so the text keeps its place beside the page at
    // both scales, whatever the screen's dots per inch.
    title.setPixelSize(42);
    title.setBold(true);
    p.setFont(title);
    p.drawText(
        QRect(170, 80, 220, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tallowin"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(15);
    p.setFont(subtitle);
    p.setPen(QColor(200, 220, 235));
    p.drawText(QRect(172, 140, 220, 50), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
        QStringLiteral("Calendar and task planner"));
    p.setPen(QColor(140, 170, 195));
    p.drawText(QRect(0, 240, 400, 30), Qt::AlignCenter, QStringLiteral("Loading your calendar..."));
    return image;
}

QImage Icon(int scale)
{
    QImage image = ClearImage(128, 128, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawCalendarPage(p, QRectF(10, 12, 108, 104));
    return image;
}

bool Save(const QImage& image, const QDir& folder, const char* name, int scale)
{
    QString file = QString::fromLatin1(name);
    if (scale > 1)
        file.insert(file.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(scale));
    const QString path = folder.filePath(file);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs the application object first. Qt also takes its own options, such as
    // -platform, out of argc, so the check below counts what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pictures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const int scale : { 1, 2 }) {
        const QImage left = LeftArrow(scale);
        // The chain stops at the first picture that cannot be written, and those already written
        // stay. Mirroring left to right keeps the arrow's lighter edge on top.
        const bool ok = Save(left, folder, "arrow-left.png", scale)
            && Save(left.mirrored(true, false), folder, "arrow-right.png", scale)
            && Save(Background(scale), folder, "background.png", scale)
            && Save(Splash(scale), folder, "splash.png", scale)
            && Save(Icon(scale), folder, "tallowin.png", scale);
        if (!ok)
            return 1;
    }
    return 0;
}
